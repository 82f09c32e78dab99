#include "sections/attachments/attachments_site.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "common/text_utils.h"
#include "platform/html/html_entities.h"
#include "platform/html/html_page.h"
#include "sections/attachments/attachment_names.h"
#include "settings/diagnostics/page_dump.h"

#include <QRandomGenerator>

#include <algorithm>

namespace brindle {

namespace {

constexpr int kAllEntries = 300000;
const QString kTempFileName = QStringLiteral("TempFileName.txt");

QString withoutQueryAndSlash(const QString &link)
{
    QString base = cutQuery(link);
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

bool hasFolder(const FolderList &folders, const QString &folderLink)
{
    const QString base = withoutQueryAndSlash(folderLink);
    for (const QString &url : folders.urls) {
        if (sameText(cutQuery(url), base))
            return true;
    }
    return false;
}

} // namespace

void AttachmentList::clear()
{
    pageUrls.clear();
    fileNames.clear();
    ids.clear();
}

AttachmentsSite::AttachmentsSite(PageAccess *worker, bool debug, const DownloadOptions *options, const QString &password,
                                 const QString &userName, const QString &groupName)
    : GroupSite(worker, debug, options, password, userName, groupName)
{
}

QString AttachmentsSite::attachFolderListUrl() const
{
    return attachmentsFolderUrl(QStringLiteral("/0/list?mode=list"));
}

QString AttachmentsSite::allFoldersUrl(int count) const
{
    return attachmentsFolderUrl(QStringLiteral("/0/list?mode=list&count=") + QString::number(count));
}

QString AttachmentsSite::folderPageUrl(const QString &folderLink)
{
    const int count = QRandomGenerator::global()->bounded(3000, 40000);
    return withoutQueryAndSlash(folderLink) + QStringLiteral("?mode=list&order=ordinal&count=") + QString::number(count);
}

QString AttachmentsSite::attachPageUrl(const QString &attachmentLink)
{
    return withoutQueryAndSlash(attachmentLink) + QStringLiteral("?picmode=original&mode=list&order=ordinal&start=1&dir=asc");
}

int AttachmentsSite::startPlusCount(const QString &link)
{
    const qsizetype query = link.indexOf(QLatin1Char('?'));
    if (query < 0)
        return 0;
    int sum = 0;
    for (const QString &pair : link.mid(query + 1).split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = asciiUpper(equals < 0 ? pair : pair.left(equals));
        if (key != QLatin1String("START") && key != QLatin1String("COUNT"))
            continue;
        bool ok = false;
        const int value = equals < 0 ? 0 : pair.mid(equals + 1).toInt(&ok);
        sum += ok ? value : 0;
    }
    return sum;
}

int AttachmentsSite::entryCount(const QStringList &links) const
{
    int greatest = 0;
    const QString group = QLatin1Char('/') + m_groupName + QLatin1Char('/');
    for (const QString &link : links) {
        if (containsText(link, QStringLiteral("attachments/folder/0/list")) && containsText(link, group))
            greatest = std::max(greatest, startPlusCount(link));
    }
    return greatest;
}

void AttachmentsSite::takePrefixFromLocation()
{
    const QString host = hostOf(locationUrl()).toLower();
    for (const char *serviceHost : {hosts::PHOTO_HOST, hosts::PH_HOST}) {
        const QString known = QLatin1String(serviceHost);
        const qsizetype at = host.indexOf(known);
        if (host != known && at > 0) {
            m_prefix = host.left(at);
            log(QStringLiteral("PREFIX : ") + m_prefix + QStringLiteral(" - ") + m_groupName);
            return;
        }
    }
    m_prefix.clear();
}

DownloadStatus AttachmentsSite::initAttachments()
{
    const QString mainStartPage = QLatin1String("http://") + QLatin1String(hosts::GROUP_HOST) + QLatin1String("/group/")
        + m_groupName + QLatin1String("/attachments/folder/0/list?mode=list");
    const DownloadStatus started = startSection([this] { return attachFolderListUrl(); }, mainStartPage);
    if (started == DownloadStatus::Ok && !isRegional())
        takePrefixFromLocation();
    return started;
}

bool AttachmentsSite::getFolders(QStringList &links, QString &page)
{
    QStringList lines;
    if (fetchPage(attachFolderListUrl(), lines) != DownloadStatus::Ok)
        return false;
    const QString first = pageText(lines);
    dumpText(m_options && m_options->debugDownloads, QStringLiteral("FirstPage.html"), first);
    int count = entryCount(absoluteLinks(first, QString(), locationUrl()));
    log(QStringLiteral("intMaxPageCount = ") + QString::number(count));
    if (count == 0)
        count = kAllEntries;

    if (fetchPage(allFoldersUrl(count), lines) != DownloadStatus::Ok)
        return false;
    page = pageText(lines);
    links = absoluteLinks(page, QString(), locationUrl());
    dumpPage(page, QStringLiteral("Attach Dir - First--0.html"));
    return true;
}

QString AttachmentsSite::comparisonBase() const
{
    return groupHostKey();
}

void AttachmentsSite::getFileList(bool first, const QStringList &links, const QString &page,
                                  AttachmentList &attachments, FolderList &folders) const
{
    const QList<HtmlItem> items = HtmlPage(page).items();
    const QString base = comparisonBase();
    for (const QString &link : links) {
        if (!containsText(link, base))
            continue;
        const bool folderLink = containsText(link, QStringLiteral("/item/list"))
            && !containsText(link, QStringLiteral("/attachments/folder/0/item/list"))
            && !containsText(link, QStringLiteral("/photos/item/list?mode=photos"));
        if (folderLink) {
            log(link);
            // A folder the page links twice is opened once.
            if (!first || hasFolder(folders, link))
                continue;
            QString name;
            linkTextOf(items, link, false, name);
            folders.urls.append(folderPageUrl(link));
            folders.names.append(name);
            log(QStringLiteral("Album Name = ") + name + QStringLiteral("  Album URL") + link);
            continue;
        }
        if (!containsText(link, QStringLiteral("/item/")) || !containsText(link, QStringLiteral("/view")))
            continue;
        // A view page already taken (the page may link an attachment twice) is not taken again.
        const QString viewPage = attachPageUrl(link);
        if (attachments.pageUrls.contains(viewPage, Qt::CaseInsensitive))
            continue;
        QString name;
        linkTextOf(items, link, true, name);
        if (trim(name).isEmpty())
            name = kTempFileName;
        attachments.pageUrls.append(viewPage);
        attachments.fileNames.append(name);
        attachments.ids.append(parentSegment(link));
        log(QStringLiteral("File Name = ") + name + QStringLiteral("  File URL") + link);
    }
}

DownloadStatus AttachmentsSite::openFolder(int index, QString &referrer, QString &page, const FolderList &folders,
                                           QStringList &links)
{
    if (index >= folders.urls.size())
        return DownloadStatus::Completed;
    referrer = folders.urls.at(index);
    QStringList lines;
    if (fetchPage(referrer, lines) != DownloadStatus::Ok || lines.join(QString()).trimmed().isEmpty()) {
        log(QStringLiteral("The attachment folder %1 could not be read: %2").arg(folders.names.value(index), lastFetchError()));
        links.clear();
        page.clear();
        return DownloadStatus::Error;
    }
    page = pageText(lines);
    links = absoluteLinks(page, QString(), locationUrl());
    dumpPage(page, QStringLiteral("Attachment Dir -") + QString::number(index) + QStringLiteral(".html"));
    return DownloadStatus::Ok;
}

SafePath AttachmentsSite::localPath(const QString &fileName, const QString &folderName) const
{
    QStringList names = attachFolderNames(folderName);
    names.append(properAttachName(fixAttachName(trim(decodeCharacterReferences(fileName)))));
    return m_archive.child(names);
}

} // namespace brindle
