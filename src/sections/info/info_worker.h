#pragma once

#include "engine/driver/section_worker.h"
#include "platform/files/safe_path.h"

#include <QByteArray>
#include <QSet>
#include <QUrl>

#include <functional>

namespace brindle {

class GroupSite;

namespace info {

struct LinkFolder;

// The Group Info run: for each group, the home page's description and "Group
// Information" block, then the Links, Polls, Calendar and Database pages (each unless
// the options leave it out) and, when asked for, the member list, stored below the
// group's Info folder (see InfoWorker::Kind). A kind the group switched off is Not
// Available and the others go on. The group ends Completed only when every kind it
// found was stored; each page or file that failed is a failure line.
class InfoWorker final : public SectionWorker {
public:
    InfoWorker(Setup setup, Services services);

    // The kinds of the section, as the group row counts them.
    enum class Kind { Links, Polls, Events, Tables, Members };

protected:
    void downloadGroup(int index, const QString &group) override;
    void resetGroupCounters() override;
    RowCounters groupCounters() const override;
    void finalTexts() override;

private:
    struct Count {
        int found = 0;
        int stored = 0;
    };
    // How a page request ended.
    enum class Fetched { Page, NotFound, Failed };
    // What one kind of a group came to.
    enum class KindEnd { Done, NotAvailable, Stopped };

    // The group's pages from the home page on; the group's status before groupEnd.
    DownloadStatus archiveGroup(int index, GroupSite &site);
    bool archiveAbout(const QString &homePage);
    KindEnd archiveLinks(GroupSite &site);
    KindEnd archivePolls(GroupSite &site);
    KindEnd archiveCalendar(GroupSite &site);
    KindEnd archiveDatabase(GroupSite &site);
    KindEnd archiveMembers(GroupSite &site);

    // Reads one folder of links and its subfolders into folder; false on a stop.
    // complete turns false when a folder could not be read.
    bool readLinkFolder(GroupSite &site, const QStringList &names, LinkFolder &folder, bool &complete);
    // The item addresses of a paged list (polls, calendar, database) and their link
    // texts; NotAvailable when the group switched the kind off. complete turns false
    // when a list page could not be read.
    KindEnd readList(GroupSite &site, const QString &section, const QString &key, QList<QUrl> &items, bool &complete,
                     QStringList *names = nullptr);
    // The rows of a paged table (a database table, the member list), the header once.
    // failed: a page could not be read (reported; rows are then empty).
    KindEnd readTable(GroupSite &site, const QUrl &first, const QString &what, QList<QStringList> &rows, bool &failed);

    Fetched fetch(GroupSite &site, const QUrl &address, QString &html);
    // Writes an Info file (its folders made); false, with a failure line, when it cannot.
    bool store(const SafePath &path, const QByteArray &bytes, const QString &what, bool privateFile = false);
    // store for a kind's file; a kind read only in part (complete false) replaces no
    // earlier file of it.
    bool storeKind(const SafePath &path, const QByteArray &bytes, const QString &what, bool complete);
    QUrl sectionUrl(const GroupSite &site, const QString &tail) const;
    bool stopTaken();
    void notAvailable(const QString &what);

    SafePath m_folder;
    QString m_group;
    Count m_counts[5];
    bool m_aboutFound = false;
};

} // namespace info
} // namespace brindle
