#pragma once

#include <QRect>
#include <QString>

namespace brindle {

// The picture viewer companion as the windows use it: started before a run, woken
// by the progress window's Preview.
class PictureViewer {
public:
    virtual ~PictureViewer() = default;
    // The program's window that the viewer, when it starts, opens beside, not over.
    virtual void keepClearOf(const QRect &window) = 0;
    // Starts the viewer when it is not running.
    virtual void start(bool minimised) = 0;
    // Sends a text (a picture's path, or "wakeup"); starts the viewer when needed.
    virtual void send(const QString &text) = 0;
};

// The program's viewer, glimmer, beside the program.
class CompanionViewer final : public PictureViewer {
public:
    void keepClearOf(const QRect &window) override;
    void start(bool minimised) override;
    void send(const QString &text) override;
};

} // namespace brindle
