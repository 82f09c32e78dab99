#pragma once

#include <QDialog>

class QLineEdit;

namespace brindle {

// "Edit Message Options": a group's first and last message for a Messages run (0 for
// the group's own first or last), beside the last message stored for it.
class MessageRangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageRangeDialog(QWidget *owner = nullptr);

    void setValues(const QString &group, int from, int to, int lastPosition);
    QString groupText() const;
    QString fromText() const;
    QString toText() const;
    QString lastPositionText() const;

private:
    QLineEdit *m_group = nullptr;
    QLineEdit *m_from = nullptr;
    QLineEdit *m_to = nullptr;
    QLineEdit *m_lastPosition = nullptr;
};

} // namespace brindle
