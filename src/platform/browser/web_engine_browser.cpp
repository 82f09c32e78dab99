#include "platform/browser/web_engine_browser.h"

#include "common/pacing.h"
#include "common/service_hosts.h"
#include "platform/browser/browser_page.h"
#include "platform/browser/browser_profile.h"
#include "platform/browser/form_scripts.h"
#include "platform/http/cookie_share.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>

namespace brindle {

QString WebEngineBrowser::defaultFirstPage()
{
    return QStringLiteral("http://") + QLatin1String(hosts::GROUP_HOST);
}

WebEngineBrowser::WebEngineBrowser(const QString &firstPage, QObject *parent)
    : Browser(parent)
    , m_view(new QWebEngineView)
    , m_page(new BrowserPage(browserProfile(), this))
{
    m_page->setNavigationFilter([this](const QUrl &, QWebEnginePage::NavigationType type, bool) {
        return acceptNavigation(type);
    });
    m_view->setPage(m_page);

    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::onLoadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, &WebEngineBrowser::onUrlChanged);
    connect(m_page, &BrowserPage::scriptErrorReported, this, &Browser::scriptError);
    connect(m_page, &BrowserPage::newWindowOpened, this, [this](QWebEngineView *window) {
        m_newWindows.append(window);
        emit newWindow();
    });

    if (!firstPage.isEmpty())
        navigate(firstPage);
}

WebEngineBrowser::~WebEngineBrowser()
{
    closeNewWindows();
    delete m_view.data();
    delete m_page;
}

QWebEngineView *WebEngineBrowser::view() const
{
    return m_view;
}

QWebEnginePage *WebEngineBrowser::page() const
{
    return m_page;
}

QList<QWebEngineView *> WebEngineBrowser::newWindows() const
{
    QList<QWebEngineView *> open;
    for (const auto &window : m_newWindows)
        if (window)
            open.append(window);
    return open;
}

void WebEngineBrowser::closeNewWindows()
{
    for (const auto &window : std::as_const(m_newWindows))
        if (window)
            delete window.data();
    m_newWindows.clear();
}

bool WebEngineBrowser::closeFocusedNewWindow()
{
    const QWidget *active = QApplication::activeWindow();
    for (QWebEngineView *window : newWindows()) {
        if (window == active)
            return window->close();
    }
    return false;
}

void WebEngineBrowser::startNavigation()
{
    m_navigationPending = true;
    m_pendingUntil.setRemainingTime(currentPacing().navigationStartLimit);
}

void WebEngineBrowser::navigate(const QString &address)
{
    startNavigation();
    m_page->load(QUrl::fromUserInput(address));
}

// The engine reports the end of a stopped load later; the browser is not busy from
// now on.
void WebEngineBrowser::stop()
{
    m_navigationPending = false;
    m_page->triggerAction(QWebEnginePage::Stop);
    m_loading = false;
}

void WebEngineBrowser::goBack()
{
    if (!m_page->history()->canGoBack())
        return;
    startNavigation();
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebEngineBrowser::goForward()
{
    if (!m_page->history()->canGoForward())
        return;
    startNavigation();
    m_page->triggerAction(QWebEnginePage::Forward);
}

void WebEngineBrowser::refresh()
{
    if (!hasDocument())
        return;
    startNavigation();
    m_page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
}

void WebEngineBrowser::refreshDefault()
{
    if (!hasDocument())
        return;
    startNavigation();
    m_page->triggerAction(QWebEnginePage::Reload);
}

QString WebEngineBrowser::locationUrl() const
{
    return m_page->url().toString();
}

bool WebEngineBrowser::busy() const
{
    const bool pending = m_navigationPending && !m_pendingUntil.hasExpired();
    return m_loading || pending;
}

int WebEngineBrowser::readyState() const
{
    if (busy())
        return ReadyStateLoading;
    return hasDocument() ? ReadyStateComplete : ReadyStateUninitialized;
}

bool WebEngineBrowser::hasDocument() const
{
    return !m_page->url().isEmpty();
}

// Waits in a local event loop for an answer of the engine, at most browserCallTimeout.
// The answer may come after the wait gave up, so it lands in shared state.
template <typename Start>
static std::optional<QVariant> awaitAnswer(Start start)
{
    struct State {
        QEventLoop loop;
        std::optional<QVariant> answer;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    start([weak](const QVariant &value) {
        if (auto s = weak.lock()) {
            s->answer = value;
            s->loop.quit();
        }
    });
    if (!state->answer) {
        QTimer::singleShot(currentPacing().browserCallTimeout, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    return state->answer;
}

std::optional<QString> WebEngineBrowser::documentHtml()
{
    if (!hasDocument())
        return std::nullopt;
    QPointer<QWebEnginePage> page = m_page;
    const auto answer = awaitAnswer([page](auto done) {
        page->toHtml([done](const QString &html) { done(QVariant(html)); });
    });
    if (!answer)
        return std::nullopt;
    return answer->toString();
}

std::optional<QVariant> WebEngineBrowser::runScript(const QString &source)
{
    if (!hasDocument())
        return std::nullopt;
    QPointer<QWebEnginePage> page = m_page;
    return awaitAnswer([page, &source](auto done) {
        page->runJavaScript(source, QWebEngineScript::ApplicationWorld, [done](const QVariant &v) { done(v); });
    });
}

int WebEngineBrowser::formCount()
{
    const auto answer = runScript(form_scripts::countForms());
    return answer ? answer->toInt() : 0;
}

QList<FormElement> WebEngineBrowser::formElements()
{
    const auto answer = runScript(form_scripts::listElements());
    return answer ? form_scripts::parseElements(*answer) : QList<FormElement>{};
}

// Busy from the click on when it sends a form: a wait that starts before the engine
// reports the navigation must not take the old page for the answer.
bool WebEngineBrowser::clickElement(int form, int index)
{
    startNavigation();
    const auto answer = runScript(form_scripts::click(form, index));
    if (!answer || answer->toString() != QLatin1String("submits"))
        m_navigationPending = false;
    return answer && answer->toBool();
}

bool WebEngineBrowser::setElementValue(int form, int index, const QString &value)
{
    const auto answer = runScript(form_scripts::setValue(form, index, value));
    return answer && answer->toBool();
}

bool WebEngineBrowser::setElementChecked(int form, int index, bool checked)
{
    const auto answer = runScript(form_scripts::setChecked(form, index, checked));
    return answer && answer->toBool();
}

void WebEngineBrowser::setDownloadControl(DownloadControl mode)
{
    m_mode = mode;
}

DownloadControl WebEngineBrowser::currentDownloadControl() const
{
    return m_mode;
}

void WebEngineBrowser::setLoadImages(bool on)
{
    m_page->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, on);
}

// The profile's HTTP cache lives in memory only (see browserProfile). It is not
// cleared here: in this engine version clearing it rebuilds the network context,
// and a page load in flight at that moment never finishes.
void WebEngineBrowser::clearCache()
{
    QWebEngineProfile *profile = m_page->profile();
    profile->cookieStore()->deleteAllCookies();
    profile->clearAllVisitedLinks();
    CookieShare::instance().clearAll();
}

void WebEngineBrowser::endSession()
{
    m_page->profile()->cookieStore()->deleteSessionCookies();
    CookieShare::instance().clearSessionCookies();
}

// A page that redirects itself (a refresh meta tag) asks for a redirect once it
// has finished loading; a server's redirect arrives while the load is still going.
// Only a page loaded in LoginMode may redirect itself.
bool WebEngineBrowser::acceptNavigation(QWebEnginePage::NavigationType type)
{
    const bool selfRedirect = (type == QWebEnginePage::NavigationTypeRedirect ||
                               type == QWebEnginePage::NavigationTypeOther) &&
                              !busy();
    return !(selfRedirect && m_pageMode == DownloadControl::BrowseMode);
}

PageLoad WebEngineBrowser::lastLoad() const
{
    return m_loading ? m_currentLoad : m_documentLoad;
}

static PageLoad pageLoadOf(const QWebEngineLoadingInfo &info)
{
    PageLoad load;
    load.url = info.url().toString();
    // The engine reports the final answer's status in this domain, 200 included.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        load.httpStatus = info.errorCode();
    load.errorPage = info.isErrorPage();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        load.state = PageLoad::State::Loading;
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        load.state = PageLoad::State::Stopped;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        load.state = PageLoad::State::Succeeded;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        load.state = PageLoad::State::Failed;
        load.errorText = info.errorString();
        break;
    }
    return load;
}

// A load that ends shows its result, the engine's error page included. A stopped
// load counts only when it had become the page: a navigation refused or stopped
// before its answer leaves the previous document, and that document's load, in place.
void WebEngineBrowser::recordLoad(const QWebEngineLoadingInfo &info)
{
    const PageLoad load = pageLoadOf(info);
    if (load.state == PageLoad::State::Loading)
        m_currentLoad = load;
    else if (load.state != PageLoad::State::Stopped || info.url() == m_page->url())
        m_documentLoad = load;
}

void WebEngineBrowser::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    recordLoad(info);
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_loading = true;
        m_navigationPending = false;
        m_pageMode = m_mode;
        emit downloadBegin();
        return;
    }
    m_loading = false;
    updateCommandState();
    emit downloadComplete();
    // A stopped load (Stop, a refused or empty answer, a download) leaves no new document.
    if (info.status() != QWebEngineLoadingInfo::LoadStoppedStatus)
        emit documentComplete(info.url().toString());
}

void WebEngineBrowser::onUrlChanged(const QUrl &url)
{
    updateCommandState();
    emit navigateComplete(url.toString());
}

void WebEngineBrowser::updateCommandState()
{
    const bool back = m_page->history()->canGoBack();
    const bool forward = m_page->history()->canGoForward();
    if (back != m_canGoBack) {
        m_canGoBack = back;
        emit commandStateChange(Command::NavigateBack, back);
    }
    if (forward != m_canGoForward) {
        m_canGoForward = forward;
        emit commandStateChange(Command::NavigateForward, forward);
    }
}

} // namespace brindle
