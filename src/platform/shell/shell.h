#pragma once

#include <QString>
#include <QUrl>

namespace brindle {

// The desktop's "open": a folder in the file manager, a web page in the user's
// browser, a mail address in the mail program, a document in its viewer. Every such
// open of the program goes through this interface, so tests put a recorder in its place.
// Failures are not reported: the desktop shows its own message when it cannot open.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void open(const QUrl &target) = 0;

    // A local file or folder.
    void openPath(const QString &path) { open(QUrl::fromLocalFile(path)); }
    // A web address or a "mailto:" address, as text.
    void openAddress(const QString &address) { open(QUrl(address, QUrl::StrictMode)); }
};

// The desktop's own handlers, through QDesktopServices.
class DesktopShell final : public Shell {
public:
    void open(const QUrl &target) override;
};

} // namespace brindle
