#include "site/retrieval/page_retrieval.h"

#include "common/log.h"
#include "common/pacing.h"
#include "common/secret_text.h"
#include "common/text_utils.h"
#include "site/retrieval/event_wait.h"

#include <QDeadlineTimer>

namespace brindle {

namespace {

const Pacing &p()
{
    return currentPacing();
}

// The most often a navigation is repeated when the browser stays on the old address.
constexpr int kMaxRetries = 5;

} // namespace

PageRetrieval::PageRetrieval(Browser &browser)
    : m_browser(browser)
{
    m_completeConnection = QObject::connect(&m_browser, &Browser::documentComplete, &m_browser,
                                            [this] { m_documentComplete = true; });
}

PageRetrieval::~PageRetrieval()
{
    QObject::disconnect(m_completeConnection);
}

// A busy test that fails counts as "not busy", which ends the wait that asked.
bool PageRetrieval::busy()
{
    try {
        return m_browser.busy();
    } catch (...) {
        return false;
    }
}

// Every "while busy" wait ends after the page wait limit at the latest, so a page
// that never finishes loading is read as far as it came instead of hanging the run.
void PageRetrieval::waitWhileBusy()
{
    const QDeadlineTimer limit(p().pageWaitLimit);
    while (busy() && !limit.hasExpired())
        pollEvents();
}

void PageRetrieval::logReadyState(const QString &text, int times)
{
    if (m_browser.readyState() != Browser::ReadyStateComplete)
        for (int i = 0; i < times; ++i)
            log(text);
}

bool PageRetrieval::openUrl(const QString &address, QStringList &lines)
{
    const QString target = trim(address);
    const QString old = m_browser.locationUrl();
    log(QStringLiteral("Entering frmMain.OpenURL= ") + redactedAddress(target));
    const bool same = sameText(target, old);

    lines.clear();
    m_documentComplete = false;
    log(QStringLiteral("Entering Delay -1"));
    delay(p().openUrlDelay);
    log(QStringLiteral("Exiting Delay -1"));

    m_browser.stop();
    m_browser.navigate(target);
    if (!waitForFirstDocument(target, old, same)) {
        log(QStringLiteral("Tries Exceeded..."));
        lines.clear();
        return false;
    }

    log(QStringLiteral("Before READYSTATE_COMPLETE"));
    logReadyState(QStringLiteral("Ready State is still not in ready state"), 1);
    waitWhileBusy();

    const QString lastRetry = QStringLiteral("In Last Retry Ready State is still not in ready state");
    const bool notReady = m_browser.readyState() != Browser::ReadyStateComplete;
    const bool stillBusy = busy();
    if (notReady)
        log(lastRetry);
    if (stillBusy)
        log(lastRetry);
    if (notReady || stillBusy)
        m_browser.stop();

    readDocument(lines);
    return true;
}

// Waits until the document is complete, the browser rests on a new address, or the
// browser has refused every try to leave the old one (false).
bool PageRetrieval::waitForFirstDocument(const QString &address, const QString &old, bool same)
{
    const QDeadlineTimer limit(p().pageWaitLimit);
    int tries = 0;
    for (;;) {
        pollEvents();
        if (m_documentComplete)
            return true;
        if (busy()) {
            if (limit.hasExpired())
                return true;
            continue;
        }
        if (same || !sameText(m_browser.locationUrl(), old))
            return true;
        if (tries > kMaxRetries)
            return false;
        delay(p().openUrlDelay);
        m_browser.stop();
        m_documentComplete = false;
        m_browser.navigate(address);
        ++tries;
    }
}

bool PageRetrieval::clickAndWait(const QString &elementName, const QString &caption, QStringList &lines)
{
    lines.clear();
    m_documentComplete = false;
    m_browser.stop();

    const bool clicked = clickFormButton(elementName, caption);
    log(QStringLiteral("After Button Click"));

    const QDeadlineTimer limit(p().pageWaitLimit);
    while (!limit.hasExpired()) {
        pollEvents();
        if (m_documentComplete)
            break;
        try {
            if (!m_browser.busy()) {
                log(QStringLiteral("Breaking on Busy"));
                break;
            }
        } catch (...) {
            log(QStringLiteral("Inside Loop - After Button Click"));
        }
    }

    log(QStringLiteral("After step -1 "));
    delay(p().clickSettle);
    log(QStringLiteral("After step -2 "));
    waitWhileBusy();
    delay(p().clickSettle);

    log(QStringLiteral("Before READYSTATE_COMPLETE"));
    logReadyState(QStringLiteral("Ready State is still not in ready state"), 2);

    readDocument(lines);
    log(QStringLiteral("After step -3 "));
    const QString text = lines.join(QLatin1Char('\n'));
    if (containsText(text, QStringLiteral("HTTP-EQUIV")) && containsText(text, QStringLiteral("\"REFRESH\"")))
        delay(p().clickSettle);

    log(QStringLiteral("After step -4 "));
    if (busy()) {
        log(QStringLiteral("After step -5 "));
        const QDeadlineTimer settle(p().pageWaitLimit);
        while (!m_documentComplete && busy() && !settle.hasExpired())
            pollEvents();
    }

    log(QStringLiteral("After step -6 "));
    delay(p().clickSettle);
    log(QStringLiteral("After step -7 "));
    waitWhileBusy();

    readDocument(lines);
    log(QStringLiteral("After step -9 "));
    return clicked;
}

bool PageRetrieval::clickFormButton(const QString &elementName, const QString &caption)
{
    const QString name = trim(elementName).toUpper();
    const QString text = trim(caption).toUpper();
    try {
        if (m_browser.formCount() == 0)
            return false;
        const QList<FormElement> elements = m_browser.formElements();
        for (const FormElement &e : elements) {
            const bool byCaption = !text.isEmpty() && trim(e.value).toUpper() == text;
            const bool byName = !name.isEmpty() && trim(e.name).toUpper() == name;
            if (byCaption || byName)
                return m_browser.clickElement(e.form, e.index);
        }
    } catch (...) {
    }
    return false;
}

bool PageRetrieval::navigateAndRead(const QString &address, QStringList &lines)
{
    lines.clear();
    m_documentComplete = false;
    m_browser.stop();
    m_browser.navigate(address);

    const QDeadlineTimer limit(p().pageWaitLimit);
    int tries = 0;
    for (;;) {
        pollEvents();
        if (m_documentComplete)
            break;
        if (busy()) {
            if (limit.hasExpired())
                break;
            continue;
        }
        if (!sameText(m_browser.locationUrl(), address))
            break;
        if (tries > kMaxRetries) {
            log(QStringLiteral("Tries Exceeded..."));
            return false;
        }
        ++tries;
        m_browser.stop();
        m_documentComplete = false;
        m_browser.navigate(address);
    }

    delay(p().clickSettle);
    waitWhileBusy();
    readDocument(lines);
    return true;
}

void PageRetrieval::readDocument(QStringList &lines)
{
    try {
        m_browser.stop();
        if (!m_browser.hasDocument())
            return;
        const std::optional<QString> html = m_browser.documentHtml();
        if (html)
            lines = splitLines(*html);
    } catch (...) {
    }
}

void PageRetrieval::loginMode()
{
    m_browser.setDownloadControl(DownloadControl::LoginMode);
}

void PageRetrieval::browseMode()
{
    m_browser.setDownloadControl(DownloadControl::BrowseMode);
}

void PageRetrieval::setLoginCheck(LoginCheck check)
{
    m_loginCheck = std::move(check);
}

PageRetrieval::LoginCheckResult PageRetrieval::runLoginCheck(const QStringList &page)
{
    loginMode();
    LoginCheckResult result = LoginCheckResult::NotAsked;
    try {
        if (m_loginCheck)
            result = m_loginCheck(page);
    } catch (...) {
        log(QStringLiteral("The login check failed with an unexpected error"));
        result = LoginCheckResult::Failed;
    }
    browseMode();
    return result;
}

} // namespace brindle
