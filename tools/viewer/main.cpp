/*
 * Starts the single viewer. It turns termination signals into a quit of the event loop and claims
 * the viewer socket. If another viewer already answers there, it ends at once with 0. Only then
 * does it build the window and feed it received pictures and wake-up requests.
 */
#include "platform/viewer/viewer_link.h"
#include "viewer/termination_signal.h"
#include "viewer/viewer_server.h"
#include "viewer/viewer_window.h"

#include <QApplication>

using namespace brindle::viewer;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("glimmer"));

    TerminationSignal termination;
    // Quitting the event loop lets main return normally, so the server and the window are
    // destroyed and the socket is closed.
    QObject::connect(&termination, &TerminationSignal::received, &app, &QCoreApplication::quit);

    ViewerServer server(brindle::viewerServerName());
    switch (server.start()) {
    case ViewerServer::StartResult::Listening:
        break;
    case ViewerServer::StartResult::AlreadyRunning:
        // Not an error: the viewer that answered takes the senders' pictures.
        return 0;
    case ViewerServer::StartResult::Failed:
        qWarning("glimmer: cannot listen on %s: %s", qPrintable(server.serverName()), qPrintable(server.errorString()));
        return 1;
    }

    ViewerWindow window;
    QObject::connect(&server, &ViewerServer::pictureReceived, &window, &ViewerWindow::showPicture);
    QObject::connect(&server, &ViewerServer::wakeupRequested, &window, &ViewerWindow::comeForward);
    window.showAtStart(startsMinimised(QApplication::arguments()), windowToKeepClear(QApplication::arguments()));
    return app.exec();
}
