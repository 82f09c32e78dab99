#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QTabWidget;

namespace brindle {

class ReorderList;

// "ReOrder Groups": the run's groups in download order, which the user changes by
// drag and drop. For a Messages run (page "Attach") each group also has a first
// ("From") and last ("To") message, edited with a double click, beside the last
// message stored for it ("Old Pos"); other runs show the names alone (page "Normal").
class GroupOrderDialog : public QDialog {
    Q_OBJECT
public:
    // The last message stored for a group; -1 when none is.
    using StoredPosition = std::function<int(const QString &group)>;

    GroupOrderDialog(const QStringList &groups, bool messages, const StoredPosition &storedPosition,
                     QWidget *owner = nullptr);

    // The rows' trimmed names, in their order.
    QStringList groupNames() const;
    // Messages only: each row's From and To as numbers (see messageNumber).
    QList<int> firstMessages() const;
    QList<int> lastMessages() const;

    ReorderList *list() const { return m_messages ? m_attach : m_normal; }
    // Opens the range editor for a row of the Attach page; the row takes its texts on Ok.
    void editRow(int row);

    // The number a From or To text stands for: its value when it is digits only, else 0.
    static int messageNumber(const QString &text);

private:
    QList<int> columnNumbers(int column) const;

    bool m_messages;
    QTabWidget *m_pages = nullptr;
    QLabel *m_help = nullptr;
    ReorderList *m_attach = nullptr;
    ReorderList *m_normal = nullptr;
};

} // namespace brindle
