/*
 * Builds the about dialog: the application icon beside the program's name and version, a short
 * description, and a credits label whose links are opened outside the program through the Shell.
 * Below them sits a default button that accepts the dialog. All widgets are children of the dialog
 * and are laid out once, in the constructor.
 */
#include "ui/about_window.h"

#include "platform/shell/shell.h"
#include "settings/store/program_settings.h"
#include "ui/maker_links.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace brindle {

namespace {

QString link(const QString &address, const QString &text)
{
    // Both address and text are HTML-escaped, so a character such as & or < in either cannot break
    // the rich-text label.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

QString AboutWindow::title()
{
    return QStringLiteral("About - Brindle ") + programVersionText();
}

AboutWindow::AboutWindow(Shell &shell, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(title());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *picture = new QLabel(this);
    // Falls back to a standard style icon when the application has no window icon; either is drawn
    // at 64 by 64 pixels.
    picture->setPixmap(QApplication::windowIcon().isNull()
                           ? style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(64, 64)
                           : QApplication::windowIcon().pixmap(64, 64));
    auto *name = new QLabel(QStringLiteral("<h2>Brindle %1</h2>").arg(programVersionText()), this);
    name->setObjectName(QStringLiteral("lbProgram"));
    auto *about = new QLabel(QStringLiteral("Keeps a local archive of your Yahoo! Groups: their messages, files, "
                                            "photos and attachments."),
                             this);
    about->setWordWrap(true);
    auto *credits = new QLabel(QStringLiteral("Made by Marrow Software.<br>%1<br>%2<br>Support: %3")
                                   .arg(link(programPageAddress(), QStringLiteral("The Brindle page")),
                                        link(productsPageAddress(), QStringLiteral("Other Marrow products")),
                                        link(QStringLiteral("mailto:") + supportMailbox(), supportMailbox())),
                               this);
    credits->setObjectName(QStringLiteral("lbCredits"));
    credits->setTextFormat(Qt::RichText);
    // Links react to mouse and keyboard, but the label does not follow them itself; linkActivated
    // hands the address to the shell.
    credits->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The shell is captured by reference, so it must outlive the dialog.
    connect(credits, &QLabel::linkActivated, this, [&shell](const QString &address) { shell.openAddress(address); });

    auto *thanks = new QPushButton(QStringLiteral("Thanks"), this);
    thanks->setObjectName(QStringLiteral("btThanks"));
    // As the default button, it is pressed by Enter, which accepts the dialog.
    thanks->setDefault(true);
    connect(thanks, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(about);
    text->addWidget(credits);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(thanks, 0, Qt::AlignHCenter);
    setMinimumWidth(380);
}

} // namespace brindle
