#pragma once

#include "platform/browser/browser.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;
class QWebEngineView;

namespace brindle {

class BrowserPage;

// The browser on Qt WebEngine. Its view is the widget the console window shows;
// the browser works the same while the view is hidden.
class WebEngineBrowser final : public Browser {
    Q_OBJECT
public:
    // "http://" + GROUP_HOST, the page the browser opens when it is created.
    static QString defaultFirstPage();

    // Starts in LoginMode and opens firstPage (none when empty).
    explicit WebEngineBrowser(const QString &firstPage = defaultFirstPage(), QObject *parent = nullptr);
    ~WebEngineBrowser() override;

    QWebEngineView *view() const;
    QWebEnginePage *page() const;
    // Windows that pages opened and that are still open.
    QList<QWebEngineView *> newWindows() const;
    void closeNewWindows();
    bool closeFocusedNewWindow() override;

    void navigate(const QString &address) override;
    void stop() override;
    void goBack() override;
    void goForward() override;
    void refresh() override;
    void refreshDefault() override;

    QString locationUrl() const override;
    bool busy() const override;
    int readyState() const override;
    bool hasDocument() const override;
    PageLoad lastLoad() const override;
    std::optional<QString> documentHtml() override;

    int formCount() override;
    QList<FormElement> formElements() override;
    bool clickElement(int form, int index) override;
    bool setElementValue(int form, int index, const QString &value) override;
    bool setElementChecked(int form, int index, bool checked) override;

    void setDownloadControl(DownloadControl mode) override;
    DownloadControl currentDownloadControl() const override;
    void setLoadImages(bool on) override;

    void clearCache() override;
    void endSession() override;

private:
    void startNavigation();
    bool acceptNavigation(QWebEnginePage::NavigationType type);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void recordLoad(const QWebEngineLoadingInfo &info);
    void onUrlChanged(const QUrl &url);
    void updateCommandState();
    std::optional<QVariant> runScript(const QString &source);

    QPointer<QWebEngineView> m_view;
    BrowserPage *m_page = nullptr;
    QList<QPointer<QWebEngineView>> m_newWindows;

    DownloadControl m_mode = DownloadControl::LoginMode;
    // The setting in force when the current page started loading.
    DownloadControl m_pageMode = DownloadControl::LoginMode;
    bool m_loading = false;
    PageLoad m_currentLoad;  // the load under way
    PageLoad m_documentLoad; // the load that gave the current document
    // A navigation asked for that has not started loading yet.
    bool m_navigationPending = false;
    QDeadlineTimer m_pendingUntil;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
};

} // namespace brindle
