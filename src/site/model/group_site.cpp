/*
 * Carries one group's identity: it builds the group's page addresses from the regional prefix and
 * group name, and builds upper-case keys for matching upper-cased links. Pages are fetched and
 * clicked through the PageAccess worker, and each fetch records its error for lastFetchError. The
 * prefix stays empty until detectPrefix reads it from the browser's address, so addresses built
 * before that are main-site addresses. Page copies from every instance go through one process-wide
 * writer, which setPageDumpWriter replaces.
 */
#include "site/model/group_site.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "settings/diagnostics/page_dump.h"
#include "site/model/regional_prefixes.h"
#include "site/page_access.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace brindle {

namespace {

GroupSite::PageDumpWriter &dumpWriter()
{
    // By default a copy is passed to the debug-folder dump with the group, text and file name.
    static GroupSite::PageDumpWriter writer = [](const QString &group, const QString &fileName, const QString &text) {
        brindle::dumpPage(true, group, text, fileName);
    };
    return writer;
}

QString upper(const char *ascii)
{
    return asciiUpper(QString::fromLatin1(ascii));
}

} // namespace

// Without a worker, fetchPage fails with "no browser" and locationUrl is empty.
GroupSite::GroupSite() : m_host(QString::fromLatin1(hosts::GROUP_HOST)) {}

// noViewer comes from the options only when options are given; worker and options are kept as
// pointers.
GroupSite::GroupSite(PageAccess *worker, bool debug, const DownloadOptions *options, const QString &password,
                       const QString &userName, const QString &groupName)
    : noViewer(options && options->ignoreViewer),
      userName(userName),
      password(password),
      debug(debug),
      m_groupName(groupName),
      m_host(QString::fromLatin1(hosts::GROUP_HOST)),
      m_options(options),
      m_worker(worker)
{
}

GroupSite::~GroupSite() = default;

QString GroupSite::siteRoot() const
{
    return QLatin1String("http://") + m_prefix + QLatin1String(hosts::GROUP_HOST);
}

QString GroupSite::groupHomeUrl() const
{
    // The only address built without the prefix.
    return QLatin1String("http://") + QLatin1String(hosts::GROUP_HOST) + QLatin1String("/group/") + m_groupName;
}

QString GroupSite::messagesFirstPageUrl() const
{
    return siteRoot() + QLatin1String("/group/") + m_groupName + QLatin1String("/messages/1");
}

QString GroupSite::messagesUrl() const
{
    return siteRoot() + QLatin1String("/group/") + m_groupName + QLatin1String("/messages/");
}

QString GroupSite::messageUrl(int number) const
{
    return siteRoot() + QLatin1String("/group/") + m_groupName + QLatin1String("/message/") + QString::number(number);
}

QString GroupSite::photoAlbumUrl(const QString &tail) const
{
    return siteRoot() + QLatin1String("/group/") + m_groupName + QLatin1String("/photos/album") + tail;
}

QString GroupSite::attachmentsFolderUrl(const QString &tail) const
{
    return siteRoot() + QLatin1String("/group/") + m_groupName + QLatin1String("/attachments/folder") + tail;
}

QString GroupSite::filesUrl(const QString &tail) const
{
    return siteRoot() + QLatin1String("/group/") + m_groupName + QLatin1String("/files") + tail;
}

// Upper-cased whole, like the other keys: the links it is compared with are
// upper-cased, so a lower-case prefix or group name would never match.
QString GroupSite::filesKey() const
{
    return asciiUpper(m_prefix + QLatin1String(hosts::GROUP_HOST) + QLatin1String("/GROUP/") + m_groupName +
                      QLatin1String("/FILES/"));
}

QString GroupSite::groupHostKey() const
{
    // For prefix "uk." and group "mygroup" this gives "UK." + the upper-cased host +
    // "/GROUP/MYGROUP/". It carries no scheme.
    return asciiUpper(m_prefix) + upper(hosts::GROUP_HOST) + QLatin1String("/GROUP/") + asciiUpper(m_groupName) +
           QLatin1Char('/');
}

QString GroupSite::photoHostKey() const
{
    return asciiUpper(m_prefix) + upper(hosts::PHOTO_HOST) + QLatin1String("/GROUP/") + asciiUpper(m_groupName) +
           QLatin1Char('/');
}

QString GroupSite::phHostKey() const
{
    return asciiUpper(m_prefix) + upper(hosts::PH_HOST) + QLatin1String("/GROUP/") + asciiUpper(m_groupName) +
           QLatin1Char('/');
}

DownloadStatus GroupSite::fetchPage(const QString &address, QStringList &lines)
{
    // Lines and the error are replaced on every call, failed or not, so lastFetchError always
    // describes this fetch.
    PageResult page = m_worker ? m_worker->fetchPage(address) : PageResult::failed(QStringLiteral("no browser"));
    lines = std::move(page.lines);
    m_lastFetchError = page.error;
    return page.ok ? DownloadStatus::Ok : DownloadStatus::Error;
}

QString GroupSite::locationUrl() const
{
    return m_worker ? m_worker->locationUrl() : QString();
}

QString GroupSite::lastFetchError() const
{
    return m_lastFetchError;
}

void GroupSite::detectPrefix()
{
    // Only the host counts: a sign-in page may carry the group's address in its query.
    QString address = trim(locationUrl()).toLower();
    if (isAbsoluteHttp(address))
        address.remove(0, address.indexOf(QLatin1String("://")) + 3);
    // The host ends at the first '/', '?', '#' or ':' (a port). With none of these, the whole
    // remainder is the host.
    static const QRegularExpression hostEnd(QStringLiteral("[/?#:]"));
    const qsizetype end = address.indexOf(hostEnd);
    m_prefix = prefixBeforeHost(end < 0 ? address : address.left(end), QString::fromLatin1(hosts::GROUP_HOST));
    // Only a found prefix is logged, with the group name.
    if (!m_prefix.isEmpty())
        log(m_prefix + QLatin1String(" - ") + m_groupName);
}

bool GroupSite::checkAdultPage(QStringList &lines)
{
    // A page counts as the confirmation only when the browser's address contains "adultconf".
    // Otherwise nothing is clicked and lines stay as fetched.
    if (!containsText(locationUrl(), QStringLiteral("adultconf")))
        return true;
    dumpPage(pageText(lines), QStringLiteral("AdultPage.html"));
    // At most two clicks on "accept"; each one replaces lines and the recorded error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PageResult page = m_worker->click(QStringLiteral("accept"), QString());
        lines = std::move(page.lines);
        m_lastFetchError = page.error;
        if (page.ok)
            return true;
    }
    return false;
}

bool GroupSite::isRegional() const
{
    return isRegionalPrefix(m_prefix);
}

DownloadStatus GroupSite::startSection(const std::function<QString()> &regionalAddress, const QString &normalAddress)
{
    // The range comes first because it sets the prefix that isRegional and regionalAddress rely
    // on. regionalAddress is a function so that its address is built only after that.
    const DownloadStatus range = initMessageRange();
    if (range != DownloadStatus::Ok)
        return range;
    // Any fetch failure becomes Error, whatever the range step returned.
    return fetchPage(isRegional() ? regionalAddress() : normalAddress, pageLines) == DownloadStatus::Ok ? DownloadStatus::Ok : DownloadStatus::Error;
}

void GroupSite::dumpPage(const QString &text, const QString &fileName) const
{
    // Nothing is written while debug is off or the writer has been set empty.
    if (!debug || !dumpWriter())
        return;
    dumpWriter()(m_groupName, fileName, text);
}

void GroupSite::setPageDumpWriter(PageDumpWriter writer)
{
    dumpWriter() = std::move(writer);
}

bool GroupSite::forceFileDir(const QString &path)
{
    // For "a/b/c.txt" this creates "a/b". An existing folder also gives true.
    const QString folder = QFileInfo(path).path();
    return QDir().mkpath(folder);
}

QString GroupSite::pageText(const QStringList &lines)
{
    QString text;
    // Reserves the text plus two characters per line for CR LF, so the appends need no further
    // allocation. An empty list gives "".
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace brindle
