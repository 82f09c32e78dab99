#pragma once

#include "import/attachment_stitching.h"
#include "import/import_report.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace brindle {

class MessageStore;
class SafePath;

// A group folder another archiver of the service made: "email/" with "N_raw.json"
// (the message as "rawEmail", entity-escaped, addresses shortened, attachments taken
// out) and "N.json" (its "attachmentsInfo"), the detached attachment files in
// "email/N_attachments/", "topics/N_attachments/" or "attachments/ATTID/" (named
// "FILEID-NAME"), and mirrored "files/", "photos/" and "attachments/" trees. Only read.
class ArchiverFolder {
public:
    explicit ArchiverFolder(QString path);

    // True when the folder has one of the archiver's subfolders.
    static bool recognise(const QString &path);

    // The group's name from "about/about.json"; empty when it gives none.
    QString groupName() const;

    // Every message of "email/", as a mail file of the archive with its attachments
    // stitched back. The highest number stored or found is kept in the report.
    void importMessages(MessageStore &store, ImportReport &report) const;

    // The files, photos and attachments trees into the group's section folders
    // (the archiver's own listings, such as "fileinfo.json", stay behind).
    void importSection(const QString &subfolder, const SafePath &target, ImportKind kind, ImportReport &report) const;

private:
    void importMessage(const QString &rawPath, int fileNumber, MessageStore &store, ImportReport &report) const;
    QList<DetachedAttachment> attachmentsOf(int number, const QJsonObject &raw, ImportReport &report,
                                            QStringList *missing) const;
    QString detachedFile(const QStringList &folders, const QString &fileId, const QString &fileName) const;

    QString m_path;
};

} // namespace brindle
