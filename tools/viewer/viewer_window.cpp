#include "viewer/viewer_window.h"

#include "viewer/filmstrip.h"
#include "viewer/picture_view.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace brindle::viewer {

namespace {

constexpr QSize preferredSize{880, 620};

} // namespace

bool startsMinimised(const QStringList &arguments)
{
    return arguments.mid(1).contains(QStringLiteral("-minimize"), Qt::CaseInsensitive);
}

ViewerWindow::ViewerWindow(QWidget *parent)
    : QMainWindow(parent), m_view(new PictureView), m_pathLabel(new QLabel), m_filmstrip(new Filmstrip)
{
    setWindowTitle(QStringLiteral("Glimmer - Brindle"));
    m_view->setObjectName(QStringLiteral("picture"));
    m_pathLabel->setObjectName(QStringLiteral("path"));
    m_filmstrip->setObjectName(QStringLiteral("filmstrip"));
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pathLabel->setTextFormat(Qt::PlainText);

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_pathLabel);
    layout->addWidget(m_filmstrip);
    setCentralWidget(central);

    connect(m_filmstrip, &Filmstrip::pictureChosen, this, [this](const QString &path) { display(path, false); });

    QSize size = preferredSize;
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

void ViewerWindow::showAtStart(bool minimised)
{
    if (minimised)
        showMinimized();
    else
        show();
}

void ViewerWindow::showPicture(const QString &path)
{
    display(path, true);
}

void ViewerWindow::comeForward()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void ViewerWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_filmstrip->step(-1);
        break;
    case Qt::Key_Right:
        m_filmstrip->step(1);
        break;
    case Qt::Key_Escape:
        showMinimized();
        break;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void ViewerWindow::display(const QString &path, bool addToFilmstrip)
{
    Picture picture = loadPicture(path, decodeBound());
    if (addToFilmstrip)
        m_filmstrip->addPicture(picture);
    m_pathLabel->setText(QDir::toNativeSeparators(path));
    m_view->setPicture(std::move(picture));
}

// Pictures are decoded no larger than the screen: the window never shows more.
QSize ViewerWindow::decodeBound() const
{
    const QScreen *screen = this->screen();
    if (!screen)
        return preferredSize;
    return screen->size() * screen->devicePixelRatio();
}

} // namespace brindle::viewer
