/*
 * Drives the shared Browser through a navigation or a form click, waits for the result under the
 * pacing's limits and copies the page's HTML into a list of lines. The constructor hooks two
 * browser signals into the m_documentComplete and m_loadStarted flags, and navigate() resets both
 * before each request. The wait loops then poll events until a flag, the busy state or a deadline
 * decides. openUrl judges the page with pageProblem() and fails on any problem. clickAndWait and
 * navigateAndRead always read what is there and leave the problem in lastError() through
 * readFinalDocument. Reading stops the browser first and refuses pages over the size limit.
 */
#include "site/retrieval/page_retrieval.h"

#include "common/log.h"
#include "common/pacing.h"
#include "common/secret_text.h"
#include "common/text_utils.h"
#include "site/retrieval/event_wait.h"

namespace brindle {

namespace {

// Every delay and limit below is fetched through this at the moment of use, not kept in a member.
const Pacing &p()
{
    return currentPacing();
}

// The most often a navigation is repeated when the browser stays on the old address.
constexpr int kMaxRetries = 5;

// Milliseconds as seconds for messages: 120000 ms gives "120 s", and 1500 ms gives "1.5 s".
QString seconds(Pacing::ms duration)
{
    return QString::number(double(duration.count()) / 1000.0) + QStringLiteral(" s");
}

// A page size as "32 MB" or "20 KB" (characters of the page's text, which are its
// bytes for the service's plain pages).
QString sizeText(qsizetype characters)
{
    // Only an exact multiple gets the larger unit: 33554432 gives "32 MB" and 20480 gives "20 KB",
    // while 1049600 (1025 KB, not whole MB) gives "1025 KB" and 1500 stays "1500 characters".
    constexpr qsizetype kb = 1024;
    if (characters >= kb * kb && characters % (kb * kb) == 0)
        return QString::number(characters / (kb * kb)) + QStringLiteral(" MB");
    if (characters >= kb && characters % kb == 0)
        return QString::number(characters / kb) + QStringLiteral(" KB");
    return QString::number(characters) + QStringLiteral(" characters");
}

bool isSuccessStatus(int status)
{
    // pageProblem skips a status of 0 before asking this, so only a real status outside 200 to 299
    // is an error.
    return status >= 200 && status <= 299;
}

} // namespace

PageRetrieval::PageRetrieval(Browser &browser)
    : m_browser(browser)
{
    // The browser is the context object, so the connections end with it; the lambdas capture this,
    // which is why the destructor cuts them when the retrieval is destroyed first.
    m_completeConnection = QObject::connect(&m_browser, &Browser::documentComplete, &m_browser,
                                            [this] { m_documentComplete = true; });
    m_beginConnection = QObject::connect(&m_browser, &Browser::downloadBegin, &m_browser,
                                         [this] { m_loadStarted = true; });
}

PageRetrieval::~PageRetrieval()
{
    QObject::disconnect(m_completeConnection);
    QObject::disconnect(m_beginConnection);
}

bool PageRetrieval::busy()
{
    return m_browser.busy();
}

// Every "while busy" wait ends at the page wait limit at the latest, so a page that
// never finishes loading cannot hang the run.
void PageRetrieval::waitWhileBusy(const QDeadlineTimer &limit)
{
    while (busy() && !limit.hasExpired())
        pollEvents(m_browser);
}

void PageRetrieval::logReadyState(const QString &text, int times)
{
    // Writes the text the given number of times, and only while the document is not complete; it
    // neither waits nor changes state.
    if (m_browser.readyState() != Browser::ReadyStateComplete)
        for (int i = 0; i < times; ++i)
            log(text);
}

void PageRetrieval::navigate(const QString &address)
{
    // Both flags are cleared before the request so that only signals that follow this navigation
    // set them again.
    m_documentComplete = false;
    m_loadStarted = false;
    m_browser.navigate(address);
}

bool PageRetrieval::fail(const QString &reason)
{
    m_lastError = reason;
    log(reason);
    return false;
}

QString PageRetrieval::pageProblem() const
{
    const PageLoad load = m_browser.lastLoad();
    // Falls back to the browser's address when the load record carries none.
    const QString where = load.url.isEmpty() ? m_browser.locationUrl() : load.url;
    // The checks run in a fixed order and the first match wins: a page still loading is reported
    // as such whatever its status, and a 404 shown on the engine's error page is reported as "HTTP
    // 404".
    if (m_browser.busy() || load.state == PageLoad::State::Loading)
        return QStringLiteral("page still loading after %1: %2").arg(seconds(p().pageWaitLimit), where);
    if (load.state == PageLoad::State::None)
        return QStringLiteral("no page loaded");
    // A status of 0 skips this test, so a load without an HTTP status is judged by the later
    // checks alone.
    if (load.httpStatus != 0 && !isSuccessStatus(load.httpStatus))
        return QStringLiteral("HTTP %1 for %2").arg(load.httpStatus).arg(where);
    if (load.errorPage)
        return QStringLiteral("the browser's error page for %1 (%2)").arg(where, load.errorText);
    if (load.state == PageLoad::State::Failed)
        return QStringLiteral("load failed for %1 (%2)").arg(where, load.errorText);
    if (load.state == PageLoad::State::Stopped)
        return QStringLiteral("load stopped before the end: %1").arg(where);
    return {};
}

bool PageRetrieval::openUrl(const QString &address, QStringList &lines)
{
    const QString target = trim(address);
    const QString old = m_browser.locationUrl();
    log(QStringLiteral("Entering frmMain.OpenURL= ") + redactedAddress(target));
    // Compared before anything is loaded: when the target is the address already shown, staying
    // there is not treated as a refusal by waitForFirstDocument.
    const bool same = sameText(target, old);

    // The caller's lines are emptied at once, so every failure below leaves none.
    lines.clear();
    m_lastError.clear();
    m_documentComplete = false;
    log(QStringLiteral("Entering Delay -1"));
    delay(p().openUrlDelay);
    log(QStringLiteral("Exiting Delay -1"));

    m_browser.stop();
    navigate(target);
    // One deadline serves both the first-document wait and the busy wait after it, so together
    // they share a single page wait limit.
    const QDeadlineTimer limit(p().pageWaitLimit);
    if (!waitForFirstDocument(target, old, same, limit)) {
        log(QStringLiteral("Tries Exceeded..."));
        return fail(QStringLiteral("the browser stayed on %1 instead of loading %2").arg(old, target));
    }

    log(QStringLiteral("Before READYSTATE_COMPLETE"));
    logReadyState(QStringLiteral("Ready State is still not in ready state"), 1);
    waitWhileBusy(limit);

    const QString lastRetry = QStringLiteral("In Last Retry Ready State is still not in ready state");
    const bool notReady = m_browser.readyState() != Browser::ReadyStateComplete;
    const bool stillBusy = busy();
    if (notReady)
        log(lastRetry);
    if (stillBusy)
        log(lastRetry);
    // A page cut short by the limit is no page: what has arrived is not read.
    const QString problem = pageProblem();
    // The problem was taken before this stop, so it describes the page as the limit left it; the
    // stop then ends the unfinished load.
    if (notReady || stillBusy)
        m_browser.stop();
    if (!problem.isEmpty())
        return fail(problem);
    // A page without problems still fails when no download began after the navigation, which is
    // how a refused navigation shows.
    if (!m_loadStarted)
        return fail(QStringLiteral("no page loaded for ") + target);
    // Readability and size are the last tests; readDocument records its own failure.
    return readDocument(lines);
}

// Waits until the document is complete, the browser rests on a new address, the
// limit has passed, or the browser has refused every try to leave the old address
// (false).
bool PageRetrieval::waitForFirstDocument(const QString &address, const QString &old, bool same,
                                         const QDeadlineTimer &limit)
{
    // tries is compared before it grows, so after the first navigation the address is requested
    // again up to six times (tries 0 to 5), and the next time the browser is found on the old
    // address the method returns false.
    int tries = 0;
    for (;;) {
        pollEvents(m_browser);
        if (m_documentComplete)
            return true;
        // The limit is checked only while busy: returning true here hands a half-loaded page to
        // openUrl, whose later checks report it.
        if (busy()) {
            if (limit.hasExpired())
                return true;
            continue;
        }
        // When the target equals the old address, resting there is success; otherwise any address
        // other than the old one counts as having left.
        if (same || !sameText(m_browser.locationUrl(), old))
            return true;
        if (tries > kMaxRetries)
            return false;
        delay(p().openUrlDelay);
        m_browser.stop();
        navigate(address);
        ++tries;
    }
}

bool PageRetrieval::clickAndWait(const QString &elementName, const QString &caption, QStringList &lines)
{
    // Nothing here fails on the page: the lines end up holding whatever the reads find, and the
    // return value tells only whether an element was clicked.
    lines.clear();
    m_lastError.clear();
    m_documentComplete = false;
    m_browser.stop();

    const bool clicked = clickFormButton(elementName, caption);
    log(QStringLiteral("After Button Click"));

    // Ends on the complete signal or at the first moment the browser is not busy, which can come
    // before the click's load has begun.
    const QDeadlineTimer limit(p().pageWaitLimit);
    while (!limit.hasExpired()) {
        pollEvents(m_browser);
        if (m_documentComplete)
            break;
        if (!m_browser.busy()) {
            log(QStringLiteral("Breaking on Busy"));
            break;
        }
    }

    log(QStringLiteral("After step -1 "));
    delay(p().clickSettle);
    log(QStringLiteral("After step -2 "));
    // Each wait gets a fresh deadline, so a slow click can take up to four page wait limits plus
    // the settle delays before the final read.
    waitWhileBusy(QDeadlineTimer(p().pageWaitLimit));
    delay(p().clickSettle);

    log(QStringLiteral("Before READYSTATE_COMPLETE"));
    logReadyState(QStringLiteral("Ready State is still not in ready state"), 2);

    // This read serves the refresh test below; its lines are replaced when the final read
    // succeeds.
    readDocument(lines);
    log(QStringLiteral("After step -3 "));
    const QString text = lines.join(QLatin1Char('\n'));
    // A page carrying an HTTP-EQUIV "REFRESH" meta tag gets one more settle delay before the busy
    // test below.
    if (containsText(text, QStringLiteral("HTTP-EQUIV")) && containsText(text, QStringLiteral("\"REFRESH\"")))
        delay(p().clickSettle);

    log(QStringLiteral("After step -4 "));
    if (busy()) {
        log(QStringLiteral("After step -5 "));
        const QDeadlineTimer settle(p().pageWaitLimit);
        while (!m_documentComplete && busy() && !settle.hasExpired())
            pollEvents(m_browser);
    }

    log(QStringLiteral("After step -6 "));
    delay(p().clickSettle);
    log(QStringLiteral("After step -7 "));
    waitWhileBusy(QDeadlineTimer(p().pageWaitLimit));

    readFinalDocument(lines);
    log(QStringLiteral("After step -9 "));
    return clicked;
}

bool PageRetrieval::clickFormButton(const QString &elementName, const QString &caption)
{
    // Both are trimmed and upper-cased once, and each element's value and name the same way, so "
    // ok " matches "OK".
    const QString name = trim(elementName).toUpper();
    const QString text = trim(caption).toUpper();
    // Without a form there is nothing to click, and the element list is not fetched.
    if (m_browser.formCount() == 0)
        return false;
    const QList<FormElement> elements = m_browser.formElements();
    for (const FormElement &e : elements) {
        // An empty caption or name never matches, so passing just one searches by that one; the
        // first element in the browser's order matching either wins.
        const bool byCaption = !text.isEmpty() && trim(e.value).toUpper() == text;
        const bool byName = !name.isEmpty() && trim(e.name).toUpper() == name;
        if (byCaption || byName)
            return m_browser.clickElement(e.form, e.index);
    }
    return false;
}

bool PageRetrieval::navigateAndRead(const QString &address, QStringList &lines)
{
    lines.clear();
    m_lastError.clear();
    m_browser.stop();
    navigate(address);

    // This deadline only ends the loop while the browser is busy.
    const QDeadlineTimer limit(p().pageWaitLimit);
    int tries = 0;
    for (;;) {
        pollEvents(m_browser);
        if (m_documentComplete)
            break;
        if (busy()) {
            if (limit.hasExpired())
                break;
            continue;
        }
        // Unlike waitForFirstDocument, leaving the requested address ends the wait, while resting
        // idle on that same address without a complete signal counts as a refused load and
        // navigates again, up to six more times before failing.
        if (!sameText(m_browser.locationUrl(), address))
            break;
        if (tries > kMaxRetries) {
            log(QStringLiteral("Tries Exceeded..."));
            return fail(QStringLiteral("the browser did not load ") + address);
        }
        ++tries;
        m_browser.stop();
        navigate(address);
    }

    // The settle delay and a fresh busy wait run before the read; the result is true even when the
    // limit expired, leaving the page's state to lastError().
    delay(p().clickSettle);
    waitWhileBusy(QDeadlineTimer(p().pageWaitLimit));
    readFinalDocument(lines);
    return true;
}

// The last read of a click or a login navigation: the page is read as the login
// expects, and why it does not count as loaded is kept for lastError().
void PageRetrieval::readFinalDocument(QStringList &lines)
{
    // Judged before reading, because readDocument stops the browser first.
    const QString problem = pageProblem();
    m_lastError.clear();
    // lastError gets the page problem only when the read worked; a failed read keeps the reason
    // fail() wrote, and a browser without a document leaves it empty.
    if (readDocument(lines) && !problem.isEmpty())
        m_lastError = problem;
}

bool PageRetrieval::readDocument(QStringList &lines)
{
    const QString where = m_browser.locationUrl();
    // Any load still running is stopped before the HTML is fetched; on every false return below
    // the lines keep their old contents.
    m_browser.stop();
    if (!m_browser.hasDocument())
        return false;
    const std::optional<QString> html = m_browser.documentHtml();
    if (!html)
        return fail(QStringLiteral("page could not be read in time: ") + where);
    // Compared in characters of the HTML string against m_pageSizeLimit, 32 MB by default; a page
    // even one character over fails whole.
    if (html->size() > m_pageSizeLimit)
        return fail(QStringLiteral("page larger than %1: %2").arg(sizeText(m_pageSizeLimit), where));
    lines = splitLines(*html);
    return true;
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
    // Without a check set the result is NotAsked; LoginMode is on only around the call, and
    // BrowseMode is set once it returns.
    const LoginCheckResult result = m_loginCheck ? m_loginCheck(page) : LoginCheckResult::NotAsked;
    browseMode();
    return result;
}

} // namespace brindle
