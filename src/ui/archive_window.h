#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWebEngineProfile;
class QWebEngineView;

namespace brindle {

class ArchiveSearch;
class Shell;
struct IndexReport;

// Brings the archive's offline index up to date in a thread of its own while the
// calling (main) thread keeps its events running.
IndexReport updateArchiveIndex(const QString &root);

// "Archive - Brindle": the archive's offline index in a browser of its own (page
// scripts on, only the archive's file:// pages, nothing of the service's session),
// with a full-text search of every message above it: the results list the messages
// found, best first, and a click shows one in the browser. Escape closes the window.
class ArchiveWindow : public QWidget {
    Q_OBJECT
public:
    // root: the archive folder, whose index is up to date.
    ArchiveWindow(const QString &root, Shell &shell, QWidget *parent = nullptr);
    ~ArchiveWindow() override;

    const QString &root() const { return m_root; }
    // Runs the search in the chosen group (all when none) and lists what it found.
    void search(const QString &query);
    // Shows a result's message file in the browser.
    void showResult(int row);

    QTreeWidget *results() const { return m_results; }
    QWebEngineView *view() const { return m_view; }
    QString statusText() const;

private:
    QWidget *buildSearchBar();
    void fillGroups();
    // The thread of a group's message in the index; 0 when it is not known.
    int threadOf(const QString &group, int number);

    QString m_root;
    Shell &m_shell;
    std::unique_ptr<ArchiveSearch> m_search;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    QLineEdit *m_query = nullptr;
    QComboBox *m_group = nullptr;
    QTreeWidget *m_results = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace brindle
