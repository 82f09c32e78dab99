#pragma once

#include <QMainWindow>
#include <QStringList>

class QLabel;

namespace brindle::viewer {

class Filmstrip;
class PictureView;

// True when the command line asks to start minimised ("-minimize").
bool startsMinimised(const QStringList &arguments);

// The viewer's window: the current picture, its path, and the filmstrip of the
// last pictures received. Left and Right go through the filmstrip, Escape
// minimises.
class ViewerWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit ViewerWindow(QWidget *parent = nullptr);

    void showAtStart(bool minimised);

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
