#pragma once

#include <QTreeWidget>

namespace brindle {

// A list whose rows the user puts in another order by drag and drop: a drag starts
// from the selected row, and while it runs the row under the pointer shows whether
// the dragged row will land above it (upper half) or below it (lower half). Rows are
// never dropped onto another row.
class ReorderList : public QTreeWidget {
    Q_OBJECT
public:
    enum class Place { Above, Below };

    explicit ReorderList(QWidget *parent = nullptr);

    // A row of texts, one per column.
    void addRow(const QStringList &texts);
    // Moves row `from` to the position of row `target` (Above) or to the one after
    // it (Below); nothing for a row onto itself or rows that do not exist.
    void moveRow(int from, int target, Place place);

protected:
    void dropEvent(QDropEvent *event) override;
};

} // namespace brindle
