/*
 * Runs the window of a download run: the constructor builds five section pages, each a status box
 * with two labelled bars above a group list, plus the button row and a tray icon. setRunInputs,
 * prepareRun and startRun set up one section in that order. prepareRun clears the lists, adds one
 * row per group and creates the section's worker paused, with this window as its event receiver;
 * startRun then resumes it. The worker's progress events update the page that m_page points to,
 * which stays null until the first prepareRun, so earlier events are dropped. runEnded either
 * schedules the next queued section or turns Stop into Ok, and m_runActive decides whether
 * closing, the stop buttons and the stop polling timers act.
 */
#include "ui/progress_window.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/shell/shell.h"
#include "session/session_ports.h"
#include "settings/options/download_options.h"
#include "settings/store/archive_layout.h"
#include "ui/busy_window.h"
#include "ui/common_dialog.h"
#include "ui/main_window.h"
#include "ui/named_widget.h"
#include "ui/picture_viewer.h"
#include "ui/run_workers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace brindle {

namespace {

// Window heights with the group list shown and with it hidden; toggleDetails switches between them
// at the fixed width, so the window cannot be resized by hand.
constexpr int kDetailsHeight = 339;
constexpr int kShortHeight = 167;
constexpr int kWidth = 640;
const QString kDetailsLess = QStringLiteral("Details <<");
const QString kDetailsMore = QStringLiteral("Details >>");
// These index a row's six texts, not its columns: text 2 is the status and text 5 the date. Each
// page's textColumns maps them to columns, e.g. on Messages the status goes to column 5 and the
// date to column 6.
constexpr int kStatusText = 2;
constexpr int kDateTimeText = 5;

// The row text a counter of the worker fills; -1 for a counter no column shows.
int counterText(RowCounterKind kind)
{
    // One text slot holds a different counter on each page. DirsFound and First both fill text 0,
    // shown as Dirs Found on the Files and Photos pages and as From on Messages. FilesFound and
    // Current share text 1, and FilesDownloaded and Saved share text 3.
    switch (kind) {
    case RowCounterKind::DirsFound:
    case RowCounterKind::First:
        return 0;
    case RowCounterKind::FilesFound:
    case RowCounterKind::Current:
        return 1;
    case RowCounterKind::FilesDownloaded:
    case RowCounterKind::Saved:
        return 3;
    case RowCounterKind::AlreadyArchived:
        return 4;
    default: // Last, and the Group Info kinds, shown by showInfoCounters
        break;
    }
    return -1;
}

// A 16-pixel round status icon for a row, filled with the colour and outlined in a darker shade of
// it; darker(150) divides the brightness by 1.5.
QIcon dot(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    // The half-pixel offsets put the 11-pixel circle's edges on pixel centres so the antialiased
    // outline stays sharp, leaving a 2.5-pixel margin on each side.
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

// The tray icon's frames: a quarter circle that turns.
QList<QIcon> trayFrames()
{
    // Eight frames, each turned 45 degrees further, so one full turn takes eight ticks of the tray
    // animation (0.8 seconds at its 100 ms interval).
    QList<QIcon> frames;
    for (int frame = 0; frame < 8; ++frame) {
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x2e, 0x6d, 0xb4), 3));
        // Qt angles are in sixteenths of a degree and positive angles run counter-clockwise, so
        // the negative start turns each frame clockwise; the 270-degree span leaves a quarter gap
        // that seems to rotate.
        painter.drawArc(QRectF(3, 3, 16, 16), -frame * 45 * 16, 270 * 16);
        frames.append(QIcon(pixmap));
    }
    return frames;
}

} // namespace

// Every page is built here so prepareRun only has to switch pages; the tray icon starts hidden and
// the stop timers are connected but not started.
ProgressWindow::ProgressWindow(Parts parts, QWidget *owner)
    : QDialog(owner)
    , m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("frmYahooProgressXX"));
    setWindowTitle(QStringLiteral("Progress..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // One icon per RowImage kind, stored by the kind's index through image(): grey for waiting,
    // green for done, red for failed, blue for working.
    image(RowImage::Waiting) = dot(QColor(0xb0, 0xb0, 0xb0));
    image(RowImage::Done) = dot(QColor(0x3c, 0xa0, 0x3c));
    image(RowImage::Failed) = dot(QColor(0xd0, 0x3c, 0x32)); // stopped or failed
    image(RowImage::Working) = dot(QColor(0x2e, 0x6d, 0xb4));

    m_statusPages = new QStackedWidget(this);
    m_statusPages->setObjectName(QStringLiteral("nbStatus"));
    // A double click anywhere on the status area (it reaches the notebook from its
    // group boxes and labels) switches the details.
    m_statusPages->installEventFilter(this);
    // Holds each page's group list and is switched together with m_statusPages by prepareRun;
    // toggleDetails hides this whole stack.
    m_listPages = new QStackedWidget(this);
    m_listPages->setObjectName(QStringLiteral("nbList"));
    const QStringList textColumns{QStringLiteral("Group Name"),  QStringLiteral("From"),
                                  QStringLiteral("Position"),    QStringLiteral("Files Found"),
                                  QStringLiteral("Archived"),    QStringLiteral("Status"),
                                  QStringLiteral("DateTime")};
    const QStringList fileColumns{QStringLiteral("Group Name"), QStringLiteral("Dirs Found"),
                                  QStringLiteral("Files Found"), QStringLiteral("Files D/L"),
                                  QStringLiteral("Archived"),   QStringLiteral("Status")};
    // Texts 0..5 of a row: the column each is shown in.
    const QList<int> textPlaces{1, 2, 5, 3, 4, 6};
    // Files and Photos pages have no date column, so text 5 maps to -1 and setRowText drops it.
    const QList<int> filePlaces{1, 2, 5, 3, 4, -1};
    // Object names for the page's box, group label, group bar, item label, item bar and list, in
    // the order buildPage reads names[0] to names[5].
    static const char *const messages[] = {"grbxMessages", "lbDownloadTextStatus", "pbTextGroupCounts", "lbTextStatus",
                                           "pbTextMessageCounts", "etText"};
    static const char *const attachments[] = {"grbxAttachments", "lbDownloadAttachmentStatus",
                                              "pbAttachmentGroupCounts", "lbAttachmentStatus",
                                              "pbAttachmentMessageCounts", "etAttachments"};
    static const char *const files[] = {"grbxFiles", "lbDownloadFilesStatus", "pbFilesGroupCounts", "lbFilesStatus",
                                        "pbFilesMessageCounts", "etFiles"};
    static const char *const photos[] = {"grbxPhotos", "lbDownloadPhotosStatus", "pbPhotosGroupCounts",
                                         "lbPhotosStatus", "pbPhotosMessageCounts", "etPhotos"};
    // Group Info: each kind's "saved / found", the member list last.
    const QStringList infoColumns{QStringLiteral("Group Name"), QStringLiteral("Links"), QStringLiteral("Polls"),
                                  QStringLiteral("Events"),     QStringLiteral("Tables"), QStringLiteral("Members"),
                                  QStringLiteral("Status")};
    // Text 2, the status, goes to the last column (6). Texts 0, 1, 3, 4 and 5 carry the Links,
    // Polls, Events, Tables and Members counts that showInfoCounters writes.
    const QList<int> infoPlaces{1, 2, 6, 3, 4, 5};
    static const char *const info[] = {"grbxInfo", "lbDownloadInfoStatus", "pbInfoGroupCounts", "lbInfoStatus",
                                       "pbInfoMessageCounts", "etInfo"};
    // Sized before building so buildPage can fill each slot by its PageIndex. The pages are added
    // to both stacks from MessagesPage to InfoPage, so the stack index equals the PageIndex.
    m_pages.resize(5);
    buildPage(MessagesPage, QStringLiteral("Messages"), messages, textColumns, textPlaces);
    buildPage(AttachmentsPage, QStringLiteral("Attachments"), attachments, textColumns, textPlaces);
    buildPage(FilesPage, QStringLiteral("Files"), files, fileColumns, filePlaces);
    buildPage(PhotosPage, QStringLiteral("Photos"), photos, fileColumns, filePlaces);
    buildPage(InfoPage, QStringLiteral("Info"), info, infoColumns, infoPlaces);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(m_statusPages);
    layout->addWidget(m_listPages, 1);
    layout->addWidget(buildButtons());
    // Starts at the taller size, which matches the initial Details << button text.
    setFixedSize(kWidth, kDetailsHeight);

    // After a stop request both timers check the worker every 100 ms. Through stopTick they keep
    // the Stopping busy box up until the request flag clears or the run ends.
    m_stopper.setInterval(100);
    m_stopperOnce.setInterval(100);
    connect(&m_stopper, &QTimer::timeout, this, [this] { stopTick(m_stopper, m_worker && m_worker->stopAllRequested()); });
    connect(&m_stopperOnce, &QTimer::timeout, this,
            [this] { stopTick(m_stopperOnce, m_worker && m_worker->stopCurrentRequested()); });
    buildTray();
}

// Resetting in the body ends the worker before any member is destroyed. Left to member
// destruction, it would be destroyed only after the timers, icons and page records declared below
// it.
ProgressWindow::~ProgressWindow()
{
    // The worker may still be handing its last events over; its end is waited for here.
    m_worker.reset();
}

void ProgressWindow::buildPage(PageIndex index, const QString &name, const char *const names[6],
                               const QStringList &columns, const QList<int> &textColumns)
{
    Page &page = m_pages[index];
    page.name = name;
    page.textColumns = textColumns;
    // The status widget and the list are parented to the stacks, so Qt owns and deletes them; Page
    // only keeps pointers to them.
    page.status = new QWidget(m_statusPages);
    page.status->setObjectName(name);
    page.box = new QGroupBox(page.status);
    page.box->setObjectName(QLatin1String(names[0]));
    // Labels use plain text so a group name or worker line that contains markup is shown exactly
    // as written.
    const auto label = [&](const char *objectName) {
        auto *l = new QLabel(page.box);
        l->setObjectName(QLatin1String(objectName));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    // Bars start at 0 on a 0..100 range with no text; the worker's groupRange and itemRange
    // replace the range during the run.
    const auto bar = [&](const char *objectName) {
        auto *b = new QProgressBar(page.box);
        b->setObjectName(QLatin1String(objectName));
        b->setRange(0, 100);
        b->setValue(0);
        b->setTextVisible(false);
        b->setFixedHeight(14);
        return b;
    };
    page.groupLabel = label(names[1]);
    page.groupBar = bar(names[2]);
    page.itemLabel = label(names[3]);
    page.itemBar = bar(names[4]);
    auto *boxLayout = new QVBoxLayout(page.box);
    boxLayout->setContentsMargins(6, 4, 6, 6);
    boxLayout->setSpacing(2);
    boxLayout->addWidget(page.groupLabel);
    boxLayout->addWidget(page.groupBar);
    boxLayout->addWidget(page.itemLabel);
    boxLayout->addWidget(page.itemBar);
    auto *statusLayout = new QVBoxLayout(page.status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(page.box);
    m_statusPages->addWidget(page.status);

    page.list = new QTreeWidget(m_listPages);
    page.list->setObjectName(QLatin1String(names[5]));
    page.list->setHeaderLabels(columns);
    page.list->setRootIsDecorated(false);
    page.list->setAllColumnsShowFocus(true);
    page.list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 0, the group name, takes the spare width while the other columns fit their contents;
    // with stretchLastSection off, the Status or DateTime column does not grow instead.
    page.list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    page.list->header()->setStretchLastSection(false);
    for (int column = 1; column < columns.size(); ++column)
        page.list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The lambda captures this page's list, so a double click opens the folder of the section that
    // list belongs to, as folderSectionOf works it out.
    connect(page.list, &QTreeWidget::itemDoubleClicked, this, [this, list = page.list](QTreeWidgetItem *item) {
        // A failure line below a group's row stands for its group.
        openGroupFolder(list, list->indexOfTopLevelItem(item->parent() ? item->parent() : item));
    });
    m_listPages->addWidget(page.list);
}

QWidget *ProgressWindow::buildButtons()
{
    // Left to right: Details, then a stretch, then Preview, To Tray, Stop All and Stop at the
    // right edge.
    auto *row = new QWidget(this);
    m_details = namedButton(kDetailsLess, "btDetails", row);
    m_details->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_stop = namedButton(QStringLiteral("Stop"), "btCancel", row);
    m_stopAll = namedButton(QStringLiteral("Stop All"), "btCancellAll", row);
    m_stopAll->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_toTray = namedButton(QStringLiteral("To Tray"), "btToTray", row);
    m_toTray->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    m_preview = namedButton(QStringLiteral("Preview"), "btPreview", row);
    m_preview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_details);
    layout->addStretch();
    layout->addWidget(m_preview);
    layout->addWidget(m_toTray);
    layout->addWidget(m_stopAll);
    layout->addWidget(m_stop);
    connect(m_details, &QPushButton::clicked, this, &ProgressWindow::toggleDetails);
    connect(m_stop, &QPushButton::clicked, this, &ProgressWindow::stopCurrent);
    connect(m_stopAll, &QPushButton::clicked, this, &ProgressWindow::stopAll);
    connect(m_toTray, &QPushButton::clicked, this, &ProgressWindow::toTray);
    connect(m_preview, &QPushButton::clicked, this, &ProgressWindow::preview);
    return row;
}

void ProgressWindow::buildTray()
{
    // The frames are drawn once and reused. They must exist before the icon is made because the
    // icon starts on the first frame.
    m_trayFrames = trayFrames();
    m_tray = new QSystemTrayIcon(m_trayFrames.first(), this);
    m_tray->setObjectName(QStringLiteral("ctrayApps"));
    m_tray->setToolTip(MainWindow::caption());
    m_trayAnimation.setInterval(100);
    connect(&m_trayAnimation, &QTimer::timeout, this, [this] {
        // Wraps the frame index; with eight frames, frame 7 is followed by frame 0.
        m_trayFrame = (m_trayFrame + 1) % int(m_trayFrames.size());
        m_tray->setIcon(m_trayFrames.at(m_trayFrame));
    });
    // Any activation of the tray icon, whether a click, double click or context request, brings
    // the window back.
    connect(m_tray, &QSystemTrayIcon::activated, this, &ProgressWindow::restoreFromTray);
}

ProgressWindow::Page &ProgressWindow::pageFor(Section section)
{
    switch (section) {
    case Section::Messages:
        return m_pages[MessagesPage];
    case Section::Files:
        return m_pages[FilesPage];
    case Section::Info:
        return m_pages[InfoPage];
    case Section::Photos:
    case Section::Attachments:
        break;
    }
    // The Attachments section runs on the Photos page.
    return m_pages[PhotosPage];
}

// prepareRun appends the user name to this title, e.g. "Files Section Download Status  [name]"
// with two spaces before the bracket.
QString ProgressWindow::boxTitle(Section section)
{
    switch (section) {
    case Section::Files:
        return QStringLiteral("Files Section Download Status");
    case Section::Messages:
        return QStringLiteral("Message Section Download Status");
    case Section::Photos:
        return QStringLiteral("Photo Section Download Status");
    case Section::Info:
        return QStringLiteral("Group Info Download Status");
    case Section::Attachments:
        break;
    }
    return QStringLiteral("Attachments Download Status");
}

QTreeWidget *ProgressWindow::runList() const
{
    // Null until the first prepareRun has chosen a page.
    return m_page ? m_page->list : nullptr;
}

void ProgressWindow::setRunInputs(const QStringList &groups, const QList<int> &lastMessages,
                                  const QList<int> &firstMessages, bool debug)
{
    m_groups = groups;
    m_lastMessages = lastMessages;
    m_firstMessages = firstMessages;
    m_debug = debug;
    // Preview is offered only when the options do not say to ignore the viewer.
    m_preview->setEnabled(!m_parts.options.ignoreViewer);
}

void ProgressWindow::prepareRun(Section section)
{
    // Clears every page's list, not only the one about to be used, so rows from an earlier section
    // of an All Sections chain do not stay on another page.
    for (Page &page : m_pages)
        page.list->clear();
    m_section = section;
    // Takes the main window's caption at each run, so a change to it between sections shows here.
    if (m_parts.mainWindow)
        setWindowTitle(m_parts.mainWindow->windowTitle());
    m_page = &pageFor(section);
    m_page->box->setTitle(boxTitle(section) + QStringLiteral("  [") + m_parts.userName + QLatin1Char(']'));
    m_statusPages->setCurrentWidget(m_page->status);
    m_listPages->setCurrentWidget(m_page->list);
    for (QLabel *label : {m_page->groupLabel, m_page->itemLabel})
        label->clear();
    for (QProgressBar *bar : {m_page->groupBar, m_page->itemBar}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    // showRunning clears m_runActive and closes the busy box, so the flag is set only after that
    // call and after the rows exist.
    showRunning();
    addRows(section);
    m_runActive = true;

    SectionWorker::Setup setup;
    setup.userName = m_parts.userName;
    setup.password = m_parts.password;
    setup.groups = m_groups;
    setup.options = &m_parts.options;
    setup.debug = m_debug;
    // The worker gets this window as its ProgressEvents receiver, plus the run's message ranges;
    // create may return null for a section it cannot run.
    m_worker = m_parts.workers.create(section, std::move(setup), *this, m_lastMessages, m_firstMessages);
    // Without a worker the run ends at once. With sections still queued, runEnded moves on to the
    // next one; otherwise Stop turns into Ok.
    if (!m_worker) {
        log(QStringLiteral("No download run could be made for the %1 section").arg(sectionFolderName(section)));
        runEnded();
    }
}

void ProgressWindow::addRows(Section section)
{
    // Message ranges are used only when both lists have one entry per group; otherwise every
    // Messages row shows 0 in From and in Position.
    const bool ranges = m_firstMessages.size() == m_groups.size() && m_lastMessages.size() == m_groups.size();
    for (int i = 0; i < m_groups.size(); ++i) {
        // Six texts per row, in the order textColumns maps them. On the Files page, for example,
        // "unknown" fills Dirs Found and Files Found until the worker counts them, and Waiting
        // fills Status.
        QStringList texts{QStringLiteral("unknown"), QStringLiteral("unknown"), statusText(DownloadStatus::Waiting),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        // Group Info starts Links and Polls at 0 rather than unknown; its Events, Tables and
        // Members texts are already 0.
        if (section == Section::Info)
            texts[0] = texts[1] = QStringLiteral("0");
        if (section == Section::Messages) {
            // Text 0 is the first message (From) and text 1 the last (Position); a group with
            // range 1..250 starts as From 1, Position 250.
            texts[0] = ranges ? QString::number(m_firstMessages.at(i)) : QStringLiteral("0");
            texts[1] = ranges ? QString::number(m_lastMessages.at(i)) : QStringLiteral("0");
        }
        auto *row = new QTreeWidgetItem(m_page->list);
        // The group name goes straight into column 0, which setRowText never writes.
        row->setText(0, m_groups.at(i));
        row->setIcon(0, image(RowImage::Waiting));
        for (int text = 0; text < texts.size(); ++text)
            setRowText(*m_page, row, text, texts.at(text));
    }
}

void ProgressWindow::setRowText(const Page &page, QTreeWidgetItem *row, int text, const QString &value) const
{
    // value() turns an index past the end of the list into -1. Columns at or below 0 are skipped,
    // so neither an unmapped text nor column 0 is ever written here.
    const int column = page.textColumns.value(text, -1);
    if (column > 0)
        row->setText(column, value);
}

void ProgressWindow::startRun()
{
    // prepareRun creates the worker without running it, and this resumes it; nothing happens when
    // creation failed.
    if (m_worker)
        m_worker->resume();
}

void ProgressWindow::runModal()
{
    // Application modality blocks the other windows while the local loop runs, and DialogExec is
    // the loop flag meant for dialogs.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The loop ends only on finished, which accept and reject emit. Hiding the window for the tray
    // does not emit it, so this call keeps waiting.
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
}

void ProgressWindow::showRunning()
{
    // Puts Stop back into its running form after an earlier run left it as Ok.
    m_stop->setText(QStringLiteral("Stop"));
    m_stop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    m_stopAll->setEnabled(true);
    m_toTray->setEnabled(true);
    m_runActive = false;
    m_parts.busy.closeBusy();
}

void ProgressWindow::groupText(const QString &text, int position)
{
    // Events that arrive before the first prepareRun have no page and are dropped.
    if (!m_page)
        return;
    m_page->groupLabel->setText(text);
    // The position is read against the bar's current range, as set by groupRange.
    m_page->groupBar->setValue(position);
}

void ProgressWindow::itemText(const QString &text, int position)
{
    if (!m_page)
        return;
    m_page->itemLabel->setText(text);
    m_page->itemBar->setValue(position);
}

void ProgressWindow::groupRange(int minimum, int maximum)
{
    if (m_page)
        m_page->groupBar->setRange(minimum, maximum);
}

void ProgressWindow::itemRange(int minimum, int maximum)
{
    if (m_page)
        m_page->itemBar->setRange(minimum, maximum);
}

void ProgressWindow::itemReset()
{
    // A 0..0 range makes a QProgressBar show a busy bar with no position, until itemRange sets a
    // real range.
    if (m_page)
        m_page->itemBar->setRange(0, 0);
}

void ProgressWindow::groupRow(int groupIndex, DownloadStatus status, const RowCounters &counters)
{
    // groupIndex is a position in m_groups, since addRows adds one top-level row per group in that
    // order; an index with no row is ignored.
    QTreeWidgetItem *row = m_page ? m_page->list->topLevelItem(groupIndex) : nullptr;
    if (!row)
        return;
    setRowText(*m_page, row, kStatusText, statusText(status));
    // Info counts arrive in found/saved pairs and showInfoCounters writes them; counterText is
    // bypassed for that section.
    if (m_section == Section::Info)
        showInfoCounters(row, counters);
    for (const RowCounter &counter : counters) {
        const int text = m_section == Section::Info ? -1 : counterText(counter.kind);
        // A count the worker does not know yet (-1) leaves the column as it is.
        if (text >= 0 && counter.value >= 0)
            setRowText(*m_page, row, text, QString::number(counter.value));
    }
    if (m_section == Section::Messages)
        setRowText(*m_page, row, kDateTimeText, QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    // rowImage may give no image for a status, in which case the row keeps the icon it had.
    if (const std::optional<RowImage> shown = rowImage(status))
        row->setIcon(0, image(*shown));
    // Keeps the row being worked on in view.
    m_page->list->scrollToItem(row);
}

void ProgressWindow::showInfoCounters(QTreeWidgetItem *row, const RowCounters &counters)
{
    // Each kind's row text (see the Info page's places), shown "saved / found".
    struct Kind {
        RowCounterKind found;
        RowCounterKind saved;
        int text;
    };
    static const Kind kinds[] = {{RowCounterKind::LinksFound, RowCounterKind::LinksSaved, 0},
                                 {RowCounterKind::PollsFound, RowCounterKind::PollsSaved, 1},
                                 {RowCounterKind::EventsFound, RowCounterKind::EventsSaved, 3},
                                 {RowCounterKind::TablesFound, RowCounterKind::TablesSaved, 4},
                                 {RowCounterKind::MembersFound, RowCounterKind::MembersSaved, 5}};
    // The first counter of the kind wins; a kind absent from this event gives no value.
    const auto value = [&counters](RowCounterKind kind) -> std::optional<qint64> {
        for (const RowCounter &counter : counters)
            if (counter.kind == kind)
                return counter.value;
        return std::nullopt;
    };
    for (const Kind &kind : kinds) {
        const auto found = value(kind.found);
        const auto saved = value(kind.saved);
        // Both halves are needed. LinksSaved 3 and LinksFound 5 put "3 / 5" in text 0, the Links
        // column; with only one of them, the column keeps its earlier text.
        if (found && saved)
            setRowText(*m_page, row, kind.text, QStringLiteral("%1 / %2").arg(*saved).arg(*found));
    }
}

void ProgressWindow::itemFailed(int groupIndex, const QString &line)
{
    if (!m_page)
        return;
    // The status line under the item bar shows the failure too, so it can be seen with the details
    // hidden.
    m_page->itemLabel->setText(line);
    QTreeWidgetItem *row = m_page->list->topLevelItem(groupIndex);
    if (!row)
        return;
    // Each failure adds a child line spanning all columns, so a group can gather several of them.
    auto *failure = new QTreeWidgetItem(row, {line});
    failure->setFirstColumnSpanned(true);
    failure->setIcon(0, image(RowImage::Failed));
    failure->setToolTip(0, line);
    // Roots stay undecorated until the first failure, so expand arrows appear only once there is
    // something to expand.
    m_page->list->setRootIsDecorated(true);
    row->setExpanded(true);
    m_page->list->scrollToItem(failure);
}

void ProgressWindow::runEnded()
{
    // A queued section starts only while no Stop All is pending; otherwise the rest of the chain
    // is cleared below.
    if (!m_following.isEmpty() && !(m_worker && m_worker->stopAllRequested())) {
        // The worker is still inside this call: the next section starts once it is out.
        const Section next = m_following.takeFirst();
        log(QStringLiteral("The %1 section has ended; the %2 section starts")
                .arg(sectionFolderName(m_section), sectionFolderName(next)));
        // A zero timer defers the switch so the old worker is reset only after it has left this
        // call; resetting it here would destroy the object that is still running runEnded.
        QTimer::singleShot(0, this, [this, next] {
            m_worker.reset();
            prepareRun(next);
            startRun();
        });
        return;
    }
    m_following.clear();
    // Stop becomes Ok, and because m_runActive is now false, its next click accepts the window.
    m_stop->setText(QStringLiteral("Ok"));
    m_stop->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_stopAll->setEnabled(false);
    m_toTray->setEnabled(false);
    m_runActive = false;
    // A run minimized to the tray comes back when it ends, unless the options ask for it to stay
    // there.
    if (m_inTray && !m_parts.options.minTrayAfterCompletion)
        restoreFromTray();
    m_parts.busy.closeBusy();
}

void ProgressWindow::stopCurrent()
{
    // Once the run has ended the button reads Ok, and clicking it closes the window.
    if (!m_runActive) {
        accept();
        return;
    }
    // Nothing happens when the user declines.
    if (!showMessageBox(this, QStringLiteral("Downloading is in progress.Do you want to stop it ?"),
                        MessageKind::Information, true))
        return;
    // The busy box stays up until stopTick finds the request flag cleared or the run ended.
    m_parts.busy.openBusy(QStringLiteral("Stopping"), 0);
    m_parts.busy.setBusyStatus(QStringLiteral("Trying to stop the current download..."));
    if (m_worker)
        m_worker->requestStopCurrent();
    m_stopperOnce.start();
}

void ProgressWindow::stopAll()
{
    if (!m_runActive) {
        accept();
        return;
    }
    if (!showMessageBox(this, QStringLiteral("Downloading is in progress. Do you want to stop it ?"),
                        MessageKind::Information, true))
        return;
    m_parts.busy.openBusy(QStringLiteral("Stopping"), 0);
    m_parts.busy.setBusyStatus(QStringLiteral("Trying to stop all the downloads..."));
    if (m_worker)
        m_worker->requestStopAll();
    m_stopper.start();
}

void ProgressWindow::stopTick(QTimer &timer, bool requested)
{
    // The timer is stopped first and restarted only while still needed. With the run active and
    // the request still flagged, the check repeats after another 100 ms; otherwise the busy box
    // closes.
    timer.stop();
    if (m_runActive && requested)
        timer.start();
    else
        m_parts.busy.closeBusy();
}

void ProgressWindow::reject()
{
    // Escape and the title bar's close button both end up here; during a run they only show the
    // error.
    if (m_runActive) {
        showMessageBox(this, QStringLiteral("Download is in Progress.You cannot quite now."), MessageKind::Error);
        return;
    }
    QDialog::reject();
}

void ProgressWindow::toTray()
{
    if (m_parts.console)
        m_parts.console->hideConsole();
    m_inTray = true;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        hide();
        // The animation restarts from the first frame each time the window goes to the tray.
        m_trayFrame = 0;
        m_tray->setIcon(m_trayFrames.first());
        m_tray->show();
        m_trayAnimation.start();
    } else {
        // No tray on this desktop: the window waits in the task bar instead.
        showMinimized();
    }
    // The main window is hidden along with this one; restoreFromTray shows only this window again.
    if (m_parts.mainWindow)
        m_parts.mainWindow->hide();
}

void ProgressWindow::restoreFromTray()
{
    m_inTray = false;
    m_trayAnimation.stop();
    m_tray->hide();
    showNormal();
    raise();
    activateWindow();
}

void ProgressWindow::toggleDetails()
{
    // The state is read from the button's own text: Details << means the list is showing and is
    // now hidden.
    const bool showing = m_details->text().compare(kDetailsLess, Qt::CaseInsensitive) == 0;
    m_listPages->setVisible(!showing);
    m_details->setText(showing ? kDetailsMore : kDetailsLess);
    m_details->setIcon(style()->standardIcon(showing ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp));
    // Hiding the list, for example, shrinks the window from 339 to 167 pixels high at its
    // 640-pixel width.
    setFixedSize(kWidth, showing ? kShortHeight : kDetailsHeight);
}

void ProgressWindow::preview()
{
    // The viewer is given this window's frame so it can keep clear of it, then started and sent
    // the wakeup message three times.
    m_parts.viewer.keepClearOf(frameGeometry());
    m_parts.viewer.start(false);
    for (int i = 0; i < 3; ++i)
        m_parts.viewer.send(QStringLiteral("wakeup"));
}

bool ProgressWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the double click, so the stack does no further handling of it.
    if (watched == m_statusPages && event->type() == QEvent::MouseButtonDblClick) {
        toggleDetails();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Lists are matched by identity. The Photos page's list serves both Photos and Attachments runs
// and so falls to the last line, which follows the current section: Attachments while one runs,
// Photos otherwise.
Section ProgressWindow::folderSectionOf(const QTreeWidget *list) const
{
    if (list == m_pages[MessagesPage].list)
        return Section::Messages;
    if (list == m_pages[AttachmentsPage].list)
        return Section::Attachments;
    if (list == m_pages[FilesPage].list)
        return Section::Files;
    if (list == m_pages[InfoPage].list)
        return Section::Info;
    return m_section == Section::Attachments ? Section::Attachments : Section::Photos;
}

QString ProgressWindow::groupWebPage(const QString &group)
{
    // The group name is set in decoded form so FullyEncoded percent-encodes it; a group "a b"
    // gives the path /group/a%20b.
    QUrl page;
    page.setScheme(QStringLiteral("http"));
    page.setHost(QStringLiteral("www.") + QLatin1String(hosts::GROUP_HOST));
    page.setPath(QStringLiteral("/group/") + trim(group), QUrl::DecodedMode);
    return page.toString(QUrl::FullyEncoded);
}

void ProgressWindow::openGroupFolder(QTreeWidget *list, int row)
{
    // row is a top-level index; a null list or an index past the end does nothing.
    const QTreeWidgetItem *item = list ? list->topLevelItem(row) : nullptr;
    if (!item)
        return;
    const QString group = item->text(0);
    // The save directory gets a trailing slash before the section and group are joined to it.
    // archiveFolder may refuse the result, which is logged and then falls back to the web page.
    const SafePath folder = archiveFolder(withTrailingSlash(m_parts.options.saveDir), folderSectionOf(list), group);
    if (!folder.isValid()) {
        log(QStringLiteral("No folder to open for %1: %2").arg(group, folder.error()));
    } else if (QDir(folder.path()).exists()) {
        // Only a folder that exists is opened, with a trailing slash, and the web page is then
        // skipped.
        m_parts.shell.openPath(folder.path() + QLatin1Char('/'));
        return;
    }
    // Nothing downloaded for the group yet: its page on the service.
    m_parts.shell.openAddress(groupWebPage(group));
}

} // namespace brindle
