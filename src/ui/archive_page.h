#pragma once

#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

namespace brindle {

class Shell;

// Whether an address is a file of the archive below root (symbolic links resolved).
bool isArchiveAddress(const QUrl &address, const QString &root);

// Keeps every request of the archive's pages (their scripts, styles, data files and
// pictures) inside the archive: anything else is blocked before it leaves.
class ArchiveRequestFilter final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    ArchiveRequestFilter(QString root, QObject *parent = nullptr);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QString m_root;
};

// A page of the archive window: it goes only to the archive's own file:// pages. A link
// to the web or a mail address is handed to the user's own programs; anything else,
// and every window a page tries to open, is refused.
class ArchivePage final : public QWebEnginePage {
    Q_OBJECT
public:
    ArchivePage(QWebEngineProfile *profile, QString root, Shell &shell, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QString m_root;
    Shell &m_shell;
};

} // namespace brindle
