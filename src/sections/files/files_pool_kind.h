#pragma once

#include "pool/item_fetch.h"
#include "pool/pool_kind.h"
#include "pool/pool_record.h"

#include <QString>

namespace brindle {

class DownloadOptions;
class FileTransfer;
class FilesSite;

// The work of one Files item: the file's place in the archive, then, with the size
// check on, the server's size against the recorded one (an unchanged file is not
// fetched and ends W/O Dups), then the file itself, its size into the record and the
// file to the viewer. A file held locked by another program is left alone and counts
// as fetched.
class FilesPoolKind final : public PoolKind {
public:
    // site, transfer, record and options outlive the pool; folder is the folder path
    // of the pool's files ("/" or "/A/B/").
    FilesPoolKind(const FilesSite &site, QString folder, FileTransfer &transfer, PoolRecord record,
                  const DownloadOptions &options, ViewerHandOff viewer);

    ItemResult fetch(const PoolEntry &entry) const override;

private:
    ItemResult fetchTo(const QString &address, const SafePath &path) const;
    // The file as the user reads it: its folder below the group and its name.
    QString shownName(const QString &address) const;

    const FilesSite &m_site;
    const QString m_folder;
    const QString m_referrer;
    FileTransfer &m_transfer;
    const PoolRecord m_record;
    const bool m_sizeCheck;
    const int m_timeOut;
    const ViewerHandOff m_viewer;
};

} // namespace brindle
