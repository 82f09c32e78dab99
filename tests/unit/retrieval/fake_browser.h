/*
 * A scriptable Browser for tests. Navigation records each requested address, follows at most one
 * entry of `redirects`, and completes on a later event-loop turn by emitting downloadBegin and
 * then documentComplete. Tests fill the public tables and then read back `navigations` and
 * `clicks`. documentHtml and lastLoad report whatever address navigation last landed on. Form
 * queries return `forms` and `elements` unchanged, and every click or value change reports
 * success.
 */
#pragma once

#include "platform/browser/browser.h"

#include <QHash>
#include <QTimer>

#include <stdexcept>

namespace brindle::test {

// A browser that "loads" pages from a table at once. An address missing from the
// table is refused: the browser stays where it is. A page's load ends as `loads` says (by default it succeeds
// with 200); `redirects` moves a load to another address of the table.
class FakeBrowser final : public Browser {
public:
    QHash<QString, QString> pages;
    QHash<QString, PageLoad> loads;
    QHash<QString, QString> redirects;
    QList<FormElement> elements;
    int forms = 0;
    QStringList navigations;
    QList<QPair<int, int>> clicks;

    void navigate(const QString &address) override
    {
        navigations.append(address);
        // A redirect's target is not looked up in `redirects` again, and an unmapped address lands
        // on itself.
        const QString landed = redirects.value(address, address);
        // A refused address is still recorded in `navigations`, and m_load is left as it was, so
        // lastLoad keeps describing the previous page.
        if (!pages.contains(landed))
            return;
        m_location = landed;
        // Until the queued callback runs, lastLoad reports Loading for the landed address.
        m_load = PageLoad{PageLoad::State::Loading, 0, false, {}, landed};
        // With a zero delay, nothing completes until the event loop turns. The lambda reads
        // m_location when it fires, so two quick navigations both report the later address.
        QTimer::singleShot(0, this, [this] {
            emit downloadBegin();
            m_load = loads.value(m_location, PageLoad{PageLoad::State::Succeeded, 200, false, {}, m_location});
            // Overwrites the url so a `loads` entry written with an empty address still reports
            // where the page landed.
            m_load.url = m_location;
            emit documentComplete(m_location);
        });
    }
    void stop() override {}
    void goBack() override {}
    void goForward() override {}
    void refresh() override {}
    void refreshDefault() override {}

    QString locationUrl() const override { return m_location; }
    // Never busy, and ready as soon as any address has been landed on.
    bool busy() const override { return false; }
    int readyState() const override { return hasDocument() ? ReadyStateComplete : ReadyStateUninitialized; }
    bool hasDocument() const override { return !m_location.isEmpty(); }
    PageLoad lastLoad() const override { return m_load; }
    std::optional<QString> documentHtml() override
    {
        if (!hasDocument())
            return std::nullopt;
        return pages.value(m_location);
    }

    int formCount() override
    {
        return forms;
    }
    QList<FormElement> formElements() override
    {
        return elements;
    }
    // Records and accepts every click without checking it against `elements`, and leaves the page
    // as it is.
    bool clickElement(int form, int index) override
    {
        clicks.append({form, index});
        return true;
    }
    bool setElementValue(int, int, const QString &) override { return true; }
    bool setElementChecked(int, int, bool) override { return true; }

    void setDownloadControl(DownloadControl mode) override { m_mode = mode; }
    DownloadControl currentDownloadControl() const override { return m_mode; }
    void setLoadImages(bool) override {}
    void clearCache() override {}
    void endSession() override {}
    bool closeFocusedNewWindow() override { return false; }

private:
    QString m_location;
    PageLoad m_load;
    // Starts in LoginMode; only setDownloadControl changes it.
    DownloadControl m_mode = DownloadControl::LoginMode;
};

} // namespace brindle::test
