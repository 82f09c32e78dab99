/*
 * Shows the archive in a window: a web view on the archive's index page with its own in-memory
 * profile, a search bar over a full-text search, and a results list above the view that stays
 * hidden until a search. A search fills the list with message hits and Group Info link hits, each
 * capped at kShownHits, and writes a count to the status line. A click or Enter on a row loads the
 * matching page into the view. updateArchiveIndex runs the archive indexer in a background task
 * and waits for its report.
 */
#include "ui/archive_window.h"

#include "archive/archive_database.h"
#include "archive/archive_indexer.h"
#include "archive/archive_scan.h"
#include "archive/archive_search.h"
#include "archive/group_pages.h"
#include "common/log.h"
#include "common/text_utils.h"
#include "platform/files/safe_path.h"
#include "ui/archive_page.h"
#include "platform/tasks/background_task.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace brindle {

namespace {

// The number column of a Group Info link found by the search.
const QString kLinkHit = QStringLiteral("link");

// At most this many message hits, and separately this many link hits, are listed for one search.
constexpr int kShownHits = 500;
// Column order of the results list; the group cell also carries the hit's stored file path as user
// data.
enum ResultColumn { GroupColumn, NumberColumn, DateColumn, SenderColumn, SubjectColumn };

// The index page's own search by subject and sender is hidden here: the window's
// full-text search above it is the one search, and two that count differently confuse.
QWebEngineScript withoutPageSearch()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("without-page-search"));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    // The script runs in the application's own world once the document is parsed, apart from the
    // page's scripts; ids missing from a page are skipped.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setSourceCode(QStringLiteral(
        "['archive-search', 'search-status', 'search-results'].forEach(function (id) {"
        "  var e = document.getElementById(id); if (e) e.hidden = true; });"));
    return script;
}

} // namespace

IndexReport updateArchiveIndex(const QString &root)
{
    // The indexer is built and run inside the background task; a fault message becomes an
    // IndexReport whose error holds it, so the caller gets a report either way.
    return waitInBackground<IndexReport>([root] { return ArchiveIndexer(root).update(); },
                                         [](const QString &fault) {
                                             IndexReport failed;
                                             failed.error = fault;
                                             return failed;
                                         });
}

ArchiveWindow::ArchiveWindow(const QString &root, Shell &shell, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_root(withTrailingSlash(root))
    , m_shell(shell)
{
    setObjectName(QStringLiteral("frmArchive"));
    setWindowTitle(QStringLiteral("Archive - Brindle"));
    // Closing hides the window without deleting it, so the same window and its page can be shown
    // again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // A profile of its own, in memory only: the archive's pages never share anything
    // with the service's session browser, which keeps page scripts off.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    // The filter is a child of the profile and sees every request of every page that uses it.
    m_profile->setUrlRequestInterceptor(new ArchiveRequestFilter(m_root, m_profile));
    QWebEngineSettings *settings = m_profile->settings();
    // Page scripts run but may not open windows, and local pages may read file URLs while remote
    // URLs stay out of reach.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    m_profile->scripts()->insert(withoutPageSearch());

    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("wbArchive"));
    // The page is parented to the view, so deleting the view deletes the page.
    m_view->setPage(new ArchivePage(m_profile, m_root, m_shell, m_view));

    m_results = new QTreeWidget(this);
    m_results->setObjectName(QStringLiteral("lvResults"));
    m_results->setHeaderLabels({QStringLiteral("Group"), QStringLiteral("No."), QStringLiteral("Date"),
                                QStringLiteral("From"), QStringLiteral("Subject")});
    m_results->setRootIsDecorated(false);
    m_results->setAllColumnsShowFocus(true);
    m_results->header()->setSectionResizeMode(SubjectColumn, QHeaderView::Stretch);
    m_results->header()->setStretchLastSection(false);
    m_results->hide();
    // A click shows the message; Enter on the keyboard too.
    for (auto signal : {&QTreeWidget::itemClicked, &QTreeWidget::itemActivated})
        connect(m_results, signal, this, [this](QTreeWidgetItem *item) { showResult(m_results->indexOfTopLevelItem(item)); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_results);
    split->addWidget(m_view);
    split->setStretchFactor(1, 3);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildSearchBar());
    layout->addWidget(split, 1);
    layout->addWidget(m_status);
    resize(1000, 680);

    QString error;
    // A failed open only writes the status; search() tries to open again on each request.
    m_search = ArchiveSearch::open(m_root, &error);
    if (!m_search)
        m_status->setText(QStringLiteral("Search is not possible: ") + error);
    fillGroups();
    m_view->load(QUrl::fromLocalFile(m_root + QStringLiteral("index.html")));
}

// The profile is a child of this window and is deleted after this body; deleting the view here
// takes its page down first.
ArchiveWindow::~ArchiveWindow()
{
    // The page must go before its profile.
    delete m_view;
}

QWidget *ArchiveWindow::buildSearchBar()
{
    auto *bar = new QWidget(this);
    m_query = new QLineEdit(bar);
    m_query->setObjectName(QStringLiteral("txtSearch"));
    m_query->setPlaceholderText(QStringLiteral("Words to find in the messages (\"a phrase\", prefix*)"));
    m_query->setClearButtonEnabled(true);
    m_group = new QComboBox(bar);
    m_group->setObjectName(QStringLiteral("cmbGroup"));
    auto *find = new QPushButton(QStringLiteral("&Search"), bar);
    find->setObjectName(QStringLiteral("btSearch"));
    auto *index = new QPushButton(QStringLiteral("&Index"), bar);
    index->setObjectName(QStringLiteral("btIndex"));
    index->setToolTip(QStringLiteral("Back to the archive's index page"));
    auto *label = new QLabel(QStringLiteral("&Find:"), bar);
    label->setBuddy(m_query);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(m_query, 1);
    layout->addWidget(m_group);
    layout->addWidget(find);
    layout->addWidget(index);
    connect(m_query, &QLineEdit::returnPressed, this, [this] { search(m_query->text()); });
    connect(find, &QPushButton::clicked, this, [this] { search(m_query->text()); });
    connect(index, &QPushButton::clicked, this,
            [this] { m_view->load(QUrl::fromLocalFile(m_root + QStringLiteral("index.html"))); });
    return bar;
}

void ArchiveWindow::fillGroups()
{
    // The first entry carries no data, so currentData() is empty for it; each group entry stores
    // its name as data.
    m_group->addItem(QStringLiteral("All groups"));
    QString error;
    // When the archive cannot be scanned, the list keeps only the first entry and the error is not
    // shown.
    if (const std::optional<ArchiveScan> scan = ArchiveScan::read(m_root, &error)) {
        for (const GroupFolders &group : scan->groups())
            m_group->addItem(group.name, group.name);
    }
}

void ArchiveWindow::search(const QString &query)
{
    // Keeps the field in step when a search comes from somewhere other than the field.
    if (m_query->text() != query)
        m_query->setText(query);
    // The list is cleared before any early return, so a failed or blank search shows no stale
    // rows.
    m_results->clear();
    if (!m_search) {
        QString error;
        m_search = ArchiveSearch::open(m_root, &error);
        if (!m_search) {
            m_status->setText(QStringLiteral("Search is not possible: ") + error);
            return;
        }
    }
    // A blank query hides the list and clears the status without asking the search.
    if (trim(query).isEmpty()) {
        m_results->hide();
        m_status->clear();
        return;
    }
    const SearchResults found = m_search->find(query, m_group->currentData().toString(), kShownHits);
    if (!found.error.isEmpty()) {
        m_status->setText(found.error);
        m_results->hide();
        return;
    }
    for (const SearchHit &hit : found.hits) {
        auto *row = new QTreeWidgetItem(m_results, {hit.group, QString::number(hit.number), hit.dateText, hit.sender,
                                                    hit.subject});
        // The stored file path goes under the group cell's user role; showResult loads it when the
        // message has no thread page.
        row->setData(GroupColumn, Qt::UserRole, hit.file);
    }
    // Group Info links: "link" in place of a number; the address shows as the title's tip.
    QString linkError;
    const QList<LinkHit> links = m_search->findLinks(query, m_group->currentData().toString(), kShownHits, &linkError);
    for (const LinkHit &link : links) {
        // Link rows put kLinkHit where the number goes, which is how showResult tells them from
        // messages.
        auto *row = new QTreeWidgetItem(m_results, {link.group, kLinkHit, link.date, link.poster, link.title});
        row->setToolTip(SubjectColumn, link.address);
    }
    m_results->setVisible(true);
    for (int column = 0; column < SubjectColumn; ++column)
        m_results->resizeColumnToContents(column);
    // Example: a total of 1200 with 500 hits gives "1200 messages found, the first 500 listed",
    // then ", 3 links" for three links, and any link search error after a semicolon; a total of 1
    // reads "message".
    const QString count = found.moreThanCounted ? QStringLiteral("More than %1").arg(kCountedMatches)
                                                : QString::number(found.total);
    m_status->setText(count + (found.total == 1 ? QStringLiteral(" message found") : QStringLiteral(" messages found"))
                      + (found.hits.size() < found.total ? QStringLiteral(", the first %1 listed").arg(found.hits.size())
                                                         : QString())
                      + (links.isEmpty() ? QString() : QStringLiteral(", %1 %2").arg(links.size()).arg(links.size() == 1 ? "link" : "links"))
                      + (linkError.isEmpty() ? QString() : QStringLiteral("; ") + linkError));
    // The first row is made current but not loaded; only a click or Enter shows it.
    if (m_results->topLevelItemCount() > 0)
        m_results->setCurrentItem(m_results->topLevelItem(0));
}

void ArchiveWindow::showResult(int row)
{
    const QTreeWidgetItem *item = m_results->topLevelItem(row);
    if (!item)
        return;
    const QString group = item->text(GroupColumn);
    // For a link row the text is "link", and this gives 0.
    const int number = item->text(NumberColumn).toInt();
    // The group's pages folder is built from the group name cleaned for portability and placed
    // below the root; an invalid result rules out the links page and the thread page.
    const SafePath pages = SafePath::below(m_root, groupPagesFolder(cleanName(group, NameCleaning::Portable)));
    if (item->text(NumberColumn) == kLinkHit && pages.isValid()) {
        // A link is shown on its group's page; the address itself is for the user's browser.
        QUrl page = QUrl::fromLocalFile(pages.path() + QStringLiteral("/index.html"));
        page.setFragment(QStringLiteral("links"));
        m_view->load(page);
        return;
    }
    // A thread of 0 or less means the message was not found in the search database.
    const int thread = threadOf(group, number);
    if (!pages.isValid() || thread <= 0) {
        // Not in a thread page (yet): the stored file itself.
        m_view->load(QUrl::fromLocalFile(m_root + item->data(GroupColumn, Qt::UserRole).toString()));
        return;
    }
    QUrl page = QUrl::fromLocalFile(pages.path() + QStringLiteral("/thread.html"));
    // The fragment names thread and message, for example t=12&m=345 for message 345 in thread 12.
    page.setFragment(QStringLiteral("t=%1&m=%2").arg(thread).arg(number));
    m_view->load(page);
}

int ArchiveWindow::threadOf(const QString &group, int number)
{
    QString error;
    const std::unique_ptr<ArchiveDatabase> database =
        ArchiveDatabase::open(searchDatabasePath(m_root), ArchiveDatabase::Access::ReadOnly, &error);
    if (!database)
        return 0;
    const qint64 id = database->groupId(group, false);
    int thread = 0;
    if (id > 0)
        database->visitMessages(id, [&](const MessageRow &row) {
            if (row.number == number)
                thread = row.thread;
        });
    return thread;
}

QString ArchiveWindow::statusText() const
{
    return m_status->text();
}

} // namespace brindle
