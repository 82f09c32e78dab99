#pragma once

#include "common/section.h"
#include "engine/driver/progress_events.h"
#include "engine/driver/section_worker.h"

#include <QDialog>

#include <array>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QSystemTrayIcon;
class QTreeWidget;
class QTreeWidgetItem;

namespace brindle {

class BusyIndicator;
class ConsoleHost;
class DownloadOptions;
class PictureViewer;
class RunWorkers;
class Shell;

// "Progress...": the window of a download run. It creates the section's worker, shows
// the worker's progress events (two status lines with their bars, one row per group)
// and offers Stop (the current group), Stop All, To Tray, Preview and Details; a double
// click on a group's row opens the group's folder. It refuses to close while the run
// is active; when the run has ended, Stop reads Ok and closes it.
class ProgressWindow : public QDialog, public ProgressEvents {
    Q_OBJECT
public:
    struct Parts {
        DownloadOptions &options;
        RunWorkers &workers;
        BusyIndicator &busy;
        Shell &shell;
        PictureViewer &viewer;
        ConsoleHost *console = nullptr; // hidden on To Tray
        QWidget *mainWindow = nullptr;  // its caption is the window's; hidden on To Tray
        QString userName;               // of the session, handed to the worker
        QString password;
    };

    explicit ProgressWindow(Parts parts, QWidget *owner = nullptr);
    ~ProgressWindow() override;

    // The run's groups (copied), its Messages ranges and its debug flag.
    void setRunInputs(const QStringList &groups, const QList<int> &lastMessages, const QList<int> &firstMessages,
                      bool debug);
    // Prepares the section's page and rows and creates the worker, not yet running.
    void prepareRun(Section section);
    // Sections to run after the prepared one, each once the one before has ended (a
    // stop of all ends the chain): an "All Sections" run.
    void setFollowingSections(const QList<Section> &sections) { m_following = sections; }
    // Starts the worker.
    void startRun();
    // Shows the window modally until it is closed. Hiding it (To Tray) does not end it.
    void runModal();

    bool runActive() const { return m_runActive; }
    SectionWorker *worker() const { return m_worker.get(); }
    // The list the run's rows are in.
    QTreeWidget *runList() const;

    // The progress events, in the main thread.
    void groupText(const QString &text, int position) override;
    void itemText(const QString &text, int position) override;
    void groupRange(int minimum, int maximum) override;
    void itemRange(int minimum, int maximum) override;
    void itemReset() override;
    void groupRow(int groupIndex, DownloadStatus status, const RowCounters &counters) override;
    // The line goes to the item text and, below the group's row, to the list.
    void itemFailed(int groupIndex, const QString &line) override;
    void runEnded() override;

    // Stop and Stop All, as their buttons do.
    void stopCurrent();
    void stopAll();
    void toTray();
    void toggleDetails();
    // Opens the folder of the list's row in the archive (the group's web page as well
    // when the folder does not exist yet).
    void openGroupFolder(QTreeWidget *list, int row);

    // "Files", "Messages", "Attachments" or "Photos": the archive folder a list's rows open.
    Section folderSectionOf(const QTreeWidget *list) const;
    // The group's page on the service, as the missing-folder case opens it.
    static QString groupWebPage(const QString &group);

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls of one section's page: the status area and the group list.
    struct Page {
        QString name;
        QWidget *status = nullptr;
        QGroupBox *box = nullptr;
        QLabel *groupLabel = nullptr;
        QProgressBar *groupBar = nullptr;
        QLabel *itemLabel = nullptr;
        QProgressBar *itemBar = nullptr;
        QTreeWidget *list = nullptr;
        // The list's column of each of a row's six texts, -1 when not shown.
        QList<int> textColumns;
    };
    enum PageIndex { MessagesPage = 0, AttachmentsPage = 1, FilesPage = 2, PhotosPage = 3, InfoPage = 4 };

    void buildPage(PageIndex index, const QString &name, const char *const names[6], const QStringList &columns,
                   const QList<int> &textColumns);
    QWidget *buildButtons();
    void buildTray();
    Page &pageFor(Section section);
    static QString boxTitle(Section section);
    void showRunning();
    void addRows(Section section);
    void setRowText(const Page &page, QTreeWidgetItem *row, int text, const QString &value) const;
    void showInfoCounters(QTreeWidgetItem *row, const RowCounters &counters);
    void stopTick(QTimer &timer, bool requested);
    void restoreFromTray();
    void preview();
    void leaveTray();

    Parts m_parts;
    QStringList m_groups;
    QList<int> m_lastMessages;
    QList<int> m_firstMessages;
    bool m_debug = false;
    Section m_section = Section::Files;
    QList<Section> m_following;
    std::unique_ptr<SectionWorker> m_worker;
    bool m_runActive = false;
    bool m_inTray = false;

    QList<Page> m_pages;
    Page *m_page = nullptr;
    QStackedWidget *m_statusPages = nullptr;
    QStackedWidget *m_listPages = nullptr;
    QPushButton *m_details = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_stopAll = nullptr;
    QPushButton *m_toTray = nullptr;
    QPushButton *m_preview = nullptr;
    QIcon &image(RowImage which) { return m_rowImages[std::size_t(which)]; }
    std::array<QIcon, kRowImageCount> m_rowImages;
    QSystemTrayIcon *m_tray = nullptr;
    QList<QIcon> m_trayFrames;
    int m_trayFrame = 0;
    QTimer m_trayAnimation;
    QTimer m_stopper;     // waits for Stop All to take effect
    QTimer m_stopperOnce; // waits for Stop to take effect
};

} // namespace brindle
