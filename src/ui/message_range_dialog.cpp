/*
 * Builds the Edit Message Options dialog: a read-only group name, editable first and last message
 * fields, a read-only current message field, and Ok and Cancel buttons. The caller fills the
 * fields with setValues before exec() and reads all four back as text afterwards. The dialog
 * neither parses nor checks the numbers, so whatever the user typed reaches the caller unchanged.
 */
#include "ui/message_range_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brindle {

namespace {

// Gives the line edit its object name so it can be found by name.
QLineEdit *field(const char *name, bool readOnly, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

} // namespace

MessageRangeDialog::MessageRangeDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmYahooEditMessageProp"));
    setWindowTitle(QStringLiteral("Edit Message Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_group = field("txtGroup", true, this);
    m_from = field("txtFrom", false, this);
    // The tooltip text doubles as the placeholder, so the hint about 0 still shows when the field
    // is emptied.
    m_from->setToolTip(QStringLiteral("(Enter 0 for First Message in the Group.)"));
    m_from->setPlaceholderText(m_from->toolTip());
    m_to = field("txtTo", false, this);
    m_to->setToolTip(QStringLiteral("(Enter 0 for Last Message in the Group.)"));
    m_to->setPlaceholderText(m_to->toolTip());
    m_lastPosition = field("txtLastPos", true, this);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btOk"));
    // As the default button, Ok is pressed by Enter in any field.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Group"), m_group);
    form->addRow(QStringLiteral("&First Message"), m_from);
    form->addRow(QStringLiteral("&Last Message"), m_to);
    form->addRow(QStringLiteral("Current Message"), m_lastPosition);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}

void MessageRangeDialog::setValues(const QString &group, int from, int to, int lastPosition)
{
    m_group->setText(group);
    m_from->setText(QString::number(from));
    m_to->setText(QString::number(to));
    m_lastPosition->setText(QString::number(lastPosition));
    // Focus and selection start on the first field, so typing replaces its number at once.
    m_from->setFocus();
    m_from->selectAll();
}

QString MessageRangeDialog::groupText() const
{
    return m_group->text();
}

QString MessageRangeDialog::fromText() const
{
    return m_from->text();
}

QString MessageRangeDialog::toText() const
{
    return m_to->text();
}

QString MessageRangeDialog::lastPositionText() const
{
    return m_lastPosition->text();
}

} // namespace brindle
