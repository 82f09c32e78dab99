// The Attachments run over canned pages: the start page and its folders, the counts,
// the group's status and sounds.
#include "platform/dispatcher/dispatcher.h"
#include "sections/attachments/attachments_worker.h"
#include "settings/store/data_files.h"

#include "support/fake_file_transfer.h"
#include "unit/engine/engine_fakes.h"
#include "unit/engine/qt_print.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brindle {
namespace {

// Every canned page is served under this base, while listing anchors carry only the relative part,
// so the worker has to join the two before fetching.
const QString kSite = QStringLiteral("http://groups.yahoo.com");
// Prefix of each attachment's file address; attachment appends the id and file name to it.
const QString kImage = QStringLiteral("http://xa.yimg.com/kq/groups/77/or/");
// View pages are served only at the view link followed by exactly this query, so a request that
// leaves it out or changes it finds nothing.
const QString kView = QStringLiteral("?picmode=original&mode=list&order=ordinal&start=1&dir=asc");

// Builds one link line; the canned listings consist of nothing but these, and the trailing newline
// lets several be joined into one page.
QString anchor(const QString &href, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>\n").arg(href, text);
}

class AttachmentsWorkerTest : public ::testing::Test {
protected:
    // Saves go into the per-test temporary archive (the trailing slash is kept on the path). Sound
    // events are on with distinct success and error files, so the tests can tell from the played
    // list which outcome was signalled.
    void SetUp() override
    {
        m_options.saveDir = m_archive.path() + QLatin1Char('/');
        m_options.enableSoundEvents = true;
        m_options.successWaveFile = QStringLiteral("ok.wav");
        m_options.errorWaveFile = QStringLiteral("error.wav");
    }

    QString startPage(const QString &group) const
    {
        // Address of a group's folder 0 listing in list mode; the tests treat folder 0 as the
        // group's start page.
        return kSite + "/group/" + group + "/attachments/folder/0/list?mode=list";
    }

    // An attachment of a folder (0: the start page) with its view page and file.
    QString attachment(const QString &group, int folder, int id, const QString &name, int status = 200)
    {
        // Relative view link that the returned anchor points at; folder and id are both part of
        // it.
        const QString link = QStringLiteral("/group/%1/attachments/folder/%2/item/%3/view").arg(group).arg(folder).arg(id);
        const QString file = kImage + QString::number(id) + "/name/" + name;
        // The view page holds only an img tag whose src is the file address, so the file can be
        // found only by reading that page.
        m_transfer.serve(kSite + link + kView, ("<img src=\"" + file + "\">").toUtf8());
        // The file's content is its own name, served with the given HTTP status; a 403 or 404 here
        // is what makes a single attachment fail.
        m_transfer.serve(file, test::FakeFileTransfer::File{name.toUtf8(), status});
        return anchor(link, name);
    }

    void serveStart(const QString &group, const QString &html)
    {
        // The same html is answered both at the bare start address and with a count of 300000
        // appended, so the listing is found whichever of the two the worker reads.
        m_pages.pages[startPage(group)] = html;
        m_pages.pages[startPage(group) + "&count=300000"] = html;
    }

    // Runs one worker over the given groups with every fake wired in and pacing scaled to zero, so
    // no waits slow the test. A fresh worker is built per call, but the fakes and recorders are
    // fixture members and keep their state across calls.
    void run(const QStringList &groups)
    {
        SectionWorker::Setup setup;
        setup.groups = groups;
        setup.options = &m_options;
        SectionWorker::Services services;
        services.pages = &m_pages;
        services.dispatcher = &m_dispatcher;
        services.progress = &m_progress;
        services.sound = &m_sound;
        services.pacing = Pacing::scaled(0);
        AttachmentsWorker worker(setup, services, m_transfer);
        // Results are checked right after this call, so the run, including all dispatched work
        // through the InlineDispatcher, has to be finished by the time it returns.
        worker.runHere();
    }

    // Lists every stored file under Attachments/<group>/ as a path relative to that folder, sorted
    // so the comparison does not depend on directory order; a folder shows up as a sub-directory,
    // as in "Minutes_ 2004/april.pdf".
    QStringList stored(const QString &group) const
    {
        QStringList found;
        const QString root = m_archive.path() + QStringLiteral("/Attachments/") + group + QLatin1Char('/');
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(root.size());
        found.sort();
        return found;
    }

    QString lastRow(int index) const
    {
        // The space after the index keeps "GroupRow 1" from also matching rows 10 and up; the
        // newest matching row is the one that holds the group's final counts.
        return m_progress.matching(QStringLiteral("GroupRow %1 ").arg(index)).last();
    }

    QTemporaryDir m_archive;
    DownloadOptions m_options;
    test::FakePageAccess m_pages;
    test::FakeFileTransfer m_transfer;
    InlineDispatcher m_dispatcher;
    test::RecordingProgress m_progress;
    test::RecordingSound m_sound;
};

// The start page links twice to the same folder around one attachment. Dirs Found=2 counts the
// root and that single folder, so the repeated link must not make it count twice, and Files D/L=3
// means no attachment is fetched twice.
TEST_F(AttachmentsWorkerTest, StartPageAndFolders)
{
    const QString g = QStringLiteral("withfolders");
    const QString folderLink = "/group/" + g + "/attachments/folder/1001/item/list";
    serveStart(g, anchor(folderLink, "Minutes: 2004") + attachment(g, 0, 5001, "agenda.pdf")
                      + anchor(folderLink, "Minutes: 2004"));
    // The folder listing appears only once the worker asks for the folder's list address with some
    // count, so the test does not fix which count it sends.
    m_pages.onFetch = [&](const QString &address) {
        if (address.startsWith(kSite + folderLink + "?mode=list&order=ordinal&count="))
            m_pages.pages[address] = attachment(g, 1001, 5002, "march.doc") + attachment(g, 1001, 5003, "april.pdf");
    };
    run({g});
    // The colon in the folder name becomes an underscore in the stored path, while the record
    // below still keeps the name with its colon.
    EXPECT_EQ(stored(g), QStringList({"Minutes_ 2004/april.pdf", "Minutes_ 2004/march.doc", "agenda.pdf"}));
    EXPECT_EQ(lastRow(0), QStringLiteral("GroupRow 0 Completed Dirs Found=2 Files Found=3 Files D/L=3 Archived=0"));
    EXPECT_EQ(m_sound.played, QStringList({"ok.wav"})) << "the success sound once, at the end of the run";

    // The section record has one section per folder, "[/]" for the start page, and one id-basename
    // key set to Y for each stored attachment.
    QFile record(sectionRecordFile(Section::Attachments, QString(), g).path());
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(record.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("[/]\n5001-agenda=Y\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[Minutes: 2004]\n5002-march=Y\n5003-april=Y\n"))) << text.toStdString();
}

// The start page holds only paging links, the last one at start=81 with count=20. The second
// request carries count=101, which equals that start of 81 plus its count of 20, and only that
// page yields attachments.
TEST_F(AttachmentsWorkerTest, PagingLinksSetTheCountOfTheSecondRequest)
{
    const QString g = QStringLiteral("paged");
    const QString list = "/group/" + g + "/attachments/folder/0/list?mode=list";
    m_pages.pages[startPage(g)] = anchor(list + "&start=41&count=20", "3") + anchor(list + "&start=81&count=20", "5");
    m_pages.pages[startPage(g) + "&count=101"] = attachment(g, 0, 7, "one.pdf");
    run({g});
    EXPECT_TRUE(m_pages.requests.contains(startPage(g) + "&count=101"));
    EXPECT_EQ(stored(g), QStringList({"one.pdf"}));
    // Dirs Found=1 counts the start folder alone, since no folder links appear.
    EXPECT_EQ(lastRow(0), QStringLiteral("GroupRow 0 Completed Dirs Found=1 Files Found=1 Files D/L=1 Archived=0"));
}

// "bare" has a readable start page with nothing listed, which gives Not Available with the root
// still counted. "unreadable" has no page served at all, which gives Error. Only the error plays a
// sound before the run's closing success sound.
TEST_F(AttachmentsWorkerTest, NothingListedIsNotAvailableAndAnUnreadableStartIsError)
{
    serveStart(QStringLiteral("bare"), QStringLiteral("<html>no attachments</html>"));
    run({QStringLiteral("bare"), QStringLiteral("unreadable")});
    EXPECT_EQ(lastRow(0), QStringLiteral("GroupRow 0 Not Available Dirs Found=1 Files Found=0 Files D/L=0 Archived=0"));
    EXPECT_EQ(m_progress.lastStatus.value(1), DownloadStatus::Error);
    EXPECT_EQ(m_sound.played, QStringList({"error.wav", "ok.wav"}));
}

// Of three listed attachments, the 403 and 404 files are not stored. Files Found stays 3 while
// Files D/L is 1, the row ends as Error, one failure text per file names its status, and the run
// still closes with the success sound.
TEST_F(AttachmentsWorkerTest, FailedAttachmentsSoundAndCountOnlyWhatArrived)
{
    const QString g = QStringLiteral("failing");
    serveStart(g, attachment(g, 0, 1, "fine.pdf") + attachment(g, 0, 2, "blocked.pdf", 403)
                      + attachment(g, 0, 3, "gone.pdf", 404));
    run({g});
    EXPECT_EQ(stored(g), QStringList({"fine.pdf"}));
    EXPECT_EQ(lastRow(0), QStringLiteral("GroupRow 0 Error Dirs Found=1 Files Found=3 Files D/L=1 Archived=0"));
    EXPECT_EQ(m_progress.failures, QStringList({QStringLiteral("blocked.pdf could not be stored: HTTP 403"),
                                                QStringLiteral("gone.pdf could not be stored: HTTP 404")}));
    EXPECT_TRUE(m_sound.played.contains(QStringLiteral("error.wav")));
    EXPECT_EQ(m_sound.played.last(), QStringLiteral("ok.wav"));
}

} // namespace
} // namespace brindle
