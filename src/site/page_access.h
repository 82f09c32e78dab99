#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// What a page load or a click came to. A failure is a value with its reason: nothing
// that reads pages throws.
struct PageResult {
    bool ok = false;
    QStringList lines; // the page's HTML, one entry a line
    QString error;     // why it failed ("HTTP 404 for <address>", "left the service:
                       // <address>"); empty after a success

    static PageResult loaded(QStringList lines) { return {true, std::move(lines), {}}; }
    static PageResult failed(QString why, QStringList lines = {}) { return {false, std::move(lines), std::move(why)}; }
};

// How a worker thread reads the service's pages. The browser lives in the main
// thread; every call here runs there (through the dispatcher) and blocks the
// worker until it has run. Unit tests give site models an in-memory fake. No call
// throws.
class PageAccess {
public:
    virtual ~PageAccess() = default;

    // Loads the address in the browser, copies its HTML into the lines, then runs the
    // login check. ok only for a page that really loaded from the service; otherwise
    // no lines and the reason.
    virtual PageResult fetchPage(const QString &address) = 0;

    // Clicks the form element found by caption (first) or name, waits, and copies the
    // resulting HTML into the lines. ok when an element was found and clicked and the
    // page that followed really loaded.
    virtual PageResult click(const QString &elementName, const QString &caption) = 0;

    // The browser's current address (after redirects).
    virtual QString locationUrl() = 0;
};

} // namespace brindle
