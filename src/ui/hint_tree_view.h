#pragma once

#include <QString>
#include <QTreeView>

namespace brindle {

// A tree view that shows a hint, in the placeholder colour, while it has no rows.
class HintTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit HintTreeView(QWidget *parent = nullptr);

    void setEmptyHint(const QString &hint);
    const QString &emptyHint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
};

} // namespace brindle
