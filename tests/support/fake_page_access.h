#pragma once

#include "common/text_utils.h"
#include "site/page_access.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace brindle::test {

// The service's pages in memory, for site models and the code that drives them.
// A fetch follows the redirects, lands on the page stored for the final address
// and moves the browser's current address there; an address without a page fails
// and leaves the browser where it was. A final address listed in `failures` fails
// with that reason, as a page that did not really load does ("HTTP 404 for ...",
// "left the service: ..."): no lines, the browser on that address. Every fetch and
// click is recorded.
class FakePageAccess : public PageAccess {
public:
    // A form on the page at an address: clicking the element named `element`
    // leads the browser to `leadsTo`.
    struct Form {
        QString element;
        QString leadsTo;
    };

    QMap<QString, QString> pages;     // final address -> page text
    QMap<QString, QString> redirects; // requested address -> where the service sends the browser
    QMap<QString, Form> forms;        // address -> the form on that page
    QMap<QString, QString> failures;  // final address -> why its load fails
    QString location;                 // the browser's current address
    QStringList requests;             // every fetched address, in order
    QStringList clicks;               // every click as "name|caption", in order
    std::function<void(const QString &address)> onFetch; // runs before each fetch (to change the service)

    PageResult fetchPage(const QString &address) override
    {
        requests << address;
        if (onFetch)
            onFetch(address);
        QString landed = address;
        for (int hops = 0; hops < 10 && redirects.contains(landed); ++hops)
            landed = redirects.value(landed);
        if (failures.contains(landed)) {
            location = landed;
            return PageResult::failed(failures.value(landed));
        }
        if (!pages.contains(landed))
            return PageResult::failed(QStringLiteral("the browser stayed on %1 instead of loading %2").arg(location, address));
        location = landed;
        return PageResult::loaded(splitLines(pages.value(landed)));
    }

    // Like the browser, the document is read whether or not the click found its element.
    PageResult click(const QString &elementName, const QString &caption) override
    {
        clicks << elementName + "|" + caption;
        const auto form = forms.constFind(location);
        const bool clicked = form != forms.constEnd() && sameText(form->element, trim(elementName));
        if (clicked)
            location = form->leadsTo;
        if (failures.contains(location))
            return PageResult::failed(failures.value(location));
        QStringList lines = splitLines(pages.value(location));
        if (!clicked)
            return PageResult::failed(QStringLiteral("nothing to click: %1|%2").arg(elementName, caption), lines);
        return PageResult::loaded(lines);
    }

    QString locationUrl() override { return location; }
};

} // namespace brindle::test
