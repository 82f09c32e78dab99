/*
 * Imitates a browser in front of a scripted sign-in service, so session tests can run without a
 * network. navigate records each address and passes it to load, which chooses one of these
 * outcomes: an error page for https, the sign-in handling for the login host, a page the test
 * supplies, or no change at all. The current page's form lives in m_page, which the set methods
 * edit in place, and clicking the save button submits those edited values. show replaces the page
 * and location at once but reports the load only on a later event-loop turn, so a test must let
 * the loop run before documentComplete arrives. Public counters and recorded lists let tests check
 * afterwards what the code under test did.
 */
#pragma once

#include "platform/browser/browser.h"

#include <QMap>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <utility>

namespace brindle::test {

// A browser in front of a small imitation of the service's sign-in: the login page
// with its form, the wrong-password page, the direct login by address, the logout
// addresses, and any other pages a test adds. Pages "load" at once.
class FakeServiceBrowser final : public Browser {
public:
    // A served page: the HTML that documentHtml returns, plus the elements that formCount,
    // formElements and the click and set methods work on; a page with no elements counts as having
    // no forms.
    struct Page {
        QString html;
        QList<FormElement> elements;
    };

    // The account the imitation accepts.
    QString acceptedUser = QStringLiteral("joe");
    QString acceptedPassword = QStringLiteral("s3cret&pw");
    // The submit button's caption on the login page.
    QString signInCaption = QStringLiteral("Sign In");
    // https addresses fail to load (an error page without forms), as through a plain HTTP proxy.
    bool httpsFails = true;
    // Where a refused sign-in lands, and whether that page shows the form again.
    QString refusedAddress = QStringLiteral("http://login.yahoo.com/config/login");
    // When false, a refused sign-in lands on a plain page with no form, so the caller cannot find
    // the form again to recognise the refusal.
    bool refusedShowsForm = true;

    // Set by an accepted submit; cleared by the logout address, clearCache and endSession.
    // otherPages may read it to serve pages only while signed in. signIns counts accepted submits
    // only.
    bool signedIn = false;
    int signIns = 0;
    // What the last submitted form held.
    QString submittedUser, submittedPassword;
    bool submittedPersistent = false;
    // Every address passed to navigate is recorded here, including addresses load refuses.
    QStringList navigations;
    QStringList clickedNames;
    // Other pages: address -> page. A page may depend on the sign-in (set by the test).
    std::function<std::optional<Page>(const QString &address)> otherPages;

    // The note goes before the form and the caption becomes the submit's value, both in the HTML
    // and in element 3. All four elements are in form 0 with indexes 0 to 3, which is what the
    // click and set methods address.
    static Page loginPage(const QString &caption, const QString &note = QString())
    {
        Page page;
        page.html = QStringLiteral("<html><body>%1<form action=\"/config/login\"><input name=\"login\">"
                                   "<input type=\"password\" name=\"passwd\"><input type=\"checkbox\" name=\".persistent\">"
                                   "<input type=\"submit\" name=\".save\" value=\"%2\"></form></body></html>")
                        .arg(note, caption);
        page.elements = {input(0, "login", ""), input(1, "passwd", ""), input(2, ".persistent", "y"),
                         input(3, ".save", caption)};
        return page;
    }
    static Page plainPage(const QString &html) { return Page{html, {}}; }

    // Returns the first element with that name on the current page, or an empty string when there
    // is none, so a page without the form submits empty credentials.
    QString fieldValue(const QString &name) const
    {
        for (const FormElement &e : m_page.elements)
            if (e.name == name)
                return e.value;
        return {};
    }
    bool fieldChecked(const QString &name) const
    {
        for (const FormElement &e : m_page.elements)
            if (e.name == name)
                return e.checked;
        return false;
    }

    void navigate(const QString &address) override
    {
        navigations.append(address);
        // load may leave the location and page unchanged, but the address is recorded here in
        // either case.
        load(address);
    }
    void stop() override {}
    void goBack() override {}
    void goForward() override {}
    // Neither refresh method reloads anything; each only counts the call.
    void refresh() override { ++refreshes; }
    void refreshDefault() override { ++refreshes; }
    int refreshes = 0;

    PageLoad lastLoad() const override { return m_load; }
    QString locationUrl() const override { return m_location; }
    bool busy() const override { return false; }
    // Depends only on whether any page has been shown, so it reads complete even while m_load
    // still says Loading before show's timer fires.
    int readyState() const override { return hasDocument() ? ReadyStateComplete : ReadyStateUninitialized; }
    bool hasDocument() const override { return !m_location.isEmpty(); }
    std::optional<QString> documentHtml() override
    {
        if (!hasDocument())
            return std::nullopt;
        return m_page.html;
    }

    // Highest form number plus one. For example, the login page has all its elements in form 0,
    // giving 1; a plain page gives 0.
    int formCount() override
    {
        int forms = 0;
        for (const FormElement &e : m_page.elements)
            forms = std::max(forms, e.form + 1);
        return forms;
    }
    QList<FormElement> formElements() override { return m_page.elements; }
    // Returns false when no element has that form and index. Clicking the element named ".save"
    // submits the current field values and the checkbox; any other click is only recorded.
    bool clickElement(int form, int index) override
    {
        FormElement *e = element(form, index);
        if (!e)
            return false;
        clickedNames.append(e->name);
        if (e->name == QLatin1String(".save")) {
            submittedPersistent = fieldChecked(QStringLiteral(".persistent"));
            submit(fieldValue(QStringLiteral("login")), fieldValue(QStringLiteral("passwd")));
        }
        return true;
    }
    bool setElementValue(int form, int index, const QString &value) override
    {
        FormElement *e = element(form, index);
        if (e)
            e->value = value;
        // The pointer converts to bool, so the result tells whether the element exists.
        return e;
    }
    bool setElementChecked(int form, int index, bool checked) override
    {
        FormElement *e = element(form, index);
        if (e)
            e->checked = checked;
        return e;
    }

    void setDownloadControl(DownloadControl mode) override { m_mode = mode; }
    DownloadControl currentDownloadControl() const override { return m_mode; }
    void setLoadImages(bool on) override { imagesOn = on; }
    bool imagesOn = false;
    // Both methods drop the sign-in, so the next My Groups request sees the browser signed out.
    void clearCache() override { signedIn = false; ++cacheClears; }
    void endSession() override { signedIn = false; }
    // Stands for a pop-up window of a page: it closes when it has the focus.
    bool closeFocusedNewWindow() override
    {
        ++popUpCloses;
        // Every call is counted, but true comes back only once per setting of focusedPopUp,
        // because std::exchange clears it. For example, with the flag set, two calls return true
        // then false, and popUpCloses becomes 2.
        return focusedPopUp && std::exchange(focusedPopUp, false);
    }
    int cacheClears = 0;
    int popUpCloses = 0;
    bool focusedPopUp = false;

private:
    static FormElement input(int index, const char *name, const QString &value)
    {
        return FormElement{0, index, QString::fromLatin1(name), value, false, QStringLiteral("INPUT")};
    }

    FormElement *element(int form, int index)
    {
        for (FormElement &e : m_page.elements)
            if (e.form == form && e.index == index)
                return &e;
        return nullptr;
    }

    // The values are recorded before the check, so tests can see refused attempts too. The
    // comparison is exact, with no trimming and case-sensitive, so credentials with surrounding
    // spaces are accepted only if the caller trims them.
    void submit(const QString &user, const QString &password)
    {
        submittedUser = user;
        submittedPassword = password;
        if (user == acceptedUser && password == acceptedPassword) {
            signedIn = true;
            ++signIns;
            show(QStringLiteral("http://groups.yahoo.com/"), plainPage(QStringLiteral("<p>Hello</p>")));
        } else {
            show(refusedAddress, refusedShowsForm ? loginPage(signInCaption, QStringLiteral("Invalid ID or password."))
                                                  : plainPage(QStringLiteral("<p>Sorry</p>")));
        }
    }

    // The https check comes first, so with httpsFails even the login host is unreachable over
    // https. On the login host, a logout query item signs out, a passwd item submits the fully
    // decoded login and passwd, and anything else shows the form. An address that otherPages
    // declines keeps the previous location and page and emits nothing.
    void load(const QString &address)
    {
        const QUrl url(address);
        if (url.scheme() == QLatin1String("https") && httpsFails) {
            show(address, plainPage(QStringLiteral("<p>This site can't be reached</p>")));
            return;
        }
        if (url.host() == QLatin1String("login.yahoo.com")) {
            const QUrlQuery query(url);
            if (query.hasQueryItem(QStringLiteral("logout"))) {
                signedIn = false;
                show(address, plainPage(QStringLiteral("<p>Signed out</p>")));
            } else if (query.hasQueryItem(QStringLiteral("passwd"))) {
                submit(query.queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded),
                       query.queryItemValue(QStringLiteral("passwd"), QUrl::FullyDecoded));
            } else {
                show(address, loginPage(signInCaption));
            }
            return;
        }
        if (otherPages) {
            if (const auto page = otherPages(address)) {
                show(address, *page);
                return;
            }
        }
        // Anything else is refused: the browser stays where it is.
    }

    // Location and page change at once, with a Loading state. The zero-delay timer, tied to this
    // object, later emits downloadBegin, sets Succeeded with status 200 and emits documentComplete
    // for that address. If two shows run before the loop turns, both signals fire, but m_page
    // holds only the last page.
    void show(const QString &address, const Page &page)
    {
        m_location = address;
        m_page = page;
        m_load = PageLoad{PageLoad::State::Loading, 0, false, {}, address};
        QTimer::singleShot(0, this, [this, address] {
            emit downloadBegin();
            m_load = PageLoad{PageLoad::State::Succeeded, 200, false, {}, address};
            emit documentComplete(address);
        });
    }

    QString m_location;
    PageLoad m_load;
    Page m_page;
    // Stays in LoginMode until setDownloadControl changes it.
    DownloadControl m_mode = DownloadControl::LoginMode;
};

} // namespace brindle::test
