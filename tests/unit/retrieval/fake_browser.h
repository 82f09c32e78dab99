#pragma once

#include "platform/browser/browser.h"

#include <QHash>
#include <QTimer>

#include <stdexcept>

namespace brindle::test {

// A browser that "loads" pages from a table at once. An address missing from the
// table is refused: the browser stays where it is. An address starting with "boom"
// makes Navigate throw.
class FakeBrowser final : public Browser {
public:
    QHash<QString, QString> pages;
    QList<FormElement> elements;
    int forms = 0;
    bool throwOnForms = false;
    QStringList navigations;
    QList<QPair<int, int>> clicks;

    void navigate(const QString &address) override
    {
        navigations.append(address);
        if (address.startsWith(QLatin1String("boom")))
            throw std::runtime_error("navigation failed");
        if (!pages.contains(address))
            return;
        m_location = address;
        QTimer::singleShot(0, this, [this] { emit documentComplete(m_location); });
    }
    void stop() override {}
    void goBack() override {}
    void goForward() override {}
    void refresh() override {}
    void refreshDefault() override {}

    QString locationUrl() const override { return m_location; }
    bool busy() const override { return false; }
    int readyState() const override { return hasDocument() ? ReadyStateComplete : ReadyStateUninitialized; }
    bool hasDocument() const override { return !m_location.isEmpty(); }
    std::optional<QString> documentHtml() override
    {
        if (!hasDocument())
            return std::nullopt;
        return pages.value(m_location);
    }

    int formCount() override
    {
        if (throwOnForms)
            throw std::runtime_error("forms failed");
        return forms;
    }
    QList<FormElement> formElements() override
    {
        if (throwOnForms)
            throw std::runtime_error("forms failed");
        return elements;
    }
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

private:
    QString m_location;
    DownloadControl m_mode = DownloadControl::LoginMode;
};

} // namespace brindle::test
