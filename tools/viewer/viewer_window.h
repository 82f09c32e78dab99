#pragma once

#include <QMainWindow>
#include <QRect>
#include <QStringList>

class QLabel;

namespace brindle::viewer {

class Filmstrip;
class PictureView;

// True when the command line asks to start minimised ("-minimize").
bool startsMinimised(const QStringList &arguments);

// The window the command line asks the viewer to keep clear of ("-beside X,Y,W,H",
// the program's window on the screen); null when none is named.
QRect windowToKeepClear(const QStringList &arguments);

// Where the viewer goes on a screen's free area so that it does not cover the window
// clear: in the widest strip beside it (left, right, above or below) where a window
// of at least minimum fits, as large as preferred allows, next to the window.
// Without such a strip (or a window to keep clear) it goes to the middle of the area.
QRect placeBeside(const QRect &area, const QRect &clear, QSize preferred, QSize minimum);

// The viewer's window: the current picture, its path, and the filmstrip of the
// last pictures received. Left and Right go through the filmstrip, Escape
// minimises.
class ViewerWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit ViewerWindow(QWidget *parent = nullptr);

    // Shows the window, minimised when asked, placed beside the window clear when
    // one is given (a window restored from minimised comes up there too).
    void showAtStart(bool minimised, const QRect &clear = {});

    // A picture received: shown at once and put first in the filmstrip.
    void showPicture(const QString &path);

    // Brings the window up: restored from minimised, raised and activated.
    void comeForward();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void display(const QString &path, bool addToFilmstrip);
    QSize decodeBound() const;

    PictureView *m_view;
    QLabel *m_pathLabel;
    Filmstrip *m_filmstrip;
};

} // namespace brindle::viewer
