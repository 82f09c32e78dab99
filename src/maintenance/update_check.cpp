/*
 * Fetches and judges the update information file. run tries to fetch the INI text up to kTries
 * times and passes it to evaluateUpdateInfo. evaluateUpdateInfo parses the text with
 * parseUpdateInfo and compares its version with the installed one through compareVersions. The
 * resulting lines replace whatever the UpdateLog held. Version parts compare as whole numbers with
 * leading zeros ignored, and isWebAddress decides whether the file's address may be handed on.
 */
#include "maintenance/update_check.h"

#include "common/log.h"
#include "common/service_hosts.h"
#include "platform/ini/ini_file.h"
#include "settings/store/program_settings.h"
#include "site/retrieval/service_tools.h"

#include <QUrl>

#include <algorithm>

namespace brindle {

namespace {

const QString kSection = QStringLiteral("Update");

// The number of a version part without its leading zeros ("" for 0), so that
// numbers of any length compare by length first, then digit by digit.
QString significantDigits(const QString &part)
{
    // Example: "007" gives "7", while "0" and "" both give "", so a missing part equals 0.
    qsizetype start = 0;
    while (start < part.size() && part.at(start) == QLatin1Char('0'))
        ++start;
    return part.mid(start);
}

int compareNumbers(const QString &a, const QString &b)
{
    const QString left = significantDigits(a);
    const QString right = significantDigits(b);
    // Without leading zeros the longer digit string is the larger number ("10" beats "9"); at
    // equal length, character order is numeric order.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

} // namespace

QString makerHomePage()
{
    return QStringLiteral("http://%1/").arg(QLatin1String(hosts::MAKER_SITE));
}

QString updateInfoAddress()
{
    return makerHomePage() + QStringLiteral("marrowupdate.ini");
}

UpdateInfo parseUpdateInfo(const QString &iniText)
{
    const IniFile ini = IniFile::fromText(iniText);
    return {ini.readString(kSection, QStringLiteral("version"), QString()).trimmed(),
            ini.readString(kSection, QStringLiteral("Msg"), QString()).trimmed(),
            ini.readString(kSection, QStringLiteral("URLToOpen"), QString()).trimmed()};
}

bool isVersionText(const QString &text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char('.') || (c >= u'0' && c <= u'9'); });
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // A part that one side lacks is compared as "", the same as 0: "4.3" against "4.3.0"
        // reaches i = 2 with "" and "0" and finds them equal.
        const int order = compareNumbers(i < left.size() ? left.at(i) : QString(), i < right.size() ? right.at(i) : QString());
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

QString shownVersion(const QString &version, const QLocale &locale)
{
    QString shown = version;
    return shown.replace(QLatin1Char('.'), locale.decimalPoint());
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

UpdateEvaluation evaluateUpdateInfo(const QString &iniText, const QString &installedVersion)
{
    const UpdateInfo info = parseUpdateInfo(iniText);
    UpdateEvaluation result;
    if (isVersionText(info.version)) {
        // A version that is not newer than the installed one returns here, so Msg and URLToOpen
        // are not used in that case.
        if (compareVersions(info.version, installedVersion) <= 0) {
            result.currentVersion = installedVersion;
            result.log = QStringList{QStringLiteral("You are using the latest version : "), QStringLiteral(" ")};
            return result;
        }
        result.currentVersion = info.version;
        result.newVersion = true;
        result.log = QStringList{QStringLiteral("New Version Available : "), QStringLiteral(" ")};
    } else if (info.version.isEmpty()) {
        result.currentVersion = installedVersion;
        result.log.append(QStringLiteral("You are using the latest version"));
    }
    if (!info.message.isEmpty())
        result.log.append(info.message);
    if (isWebAddress(info.addressToOpen))
        result.addressToOpen = info.addressToOpen;
    else
        result.refusedAddress = info.addressToOpen;
    return result;
}

UpdateCheck::UpdateCheck(const DownloadOptions *options, QString installedVersion)
    : m_options(options)
    , m_installed(installedVersion.isEmpty() ? programVersionText() : std::move(installedVersion))
{
}

UpdateCheckResult UpdateCheck::run(UpdateLog &updateLog) const
{
    UpdateCheckResult result;
    updateLog.clear();
    const ServiceTools tools(m_options);
    QString body;
    bool fetched = false;
    for (int attempt = 1; attempt <= kTries && !fetched; ++attempt) {
        updateLog.addLine(QStringLiteral("Trying Update Server - %1").arg(attempt));
        int code = 0;
        // httpGet fills code, which is used only in the program log of a failed try.
        fetched = tools.httpGet(updateInfoAddress(), QString(), code, body);
        if (!fetched) {
            log(QStringLiteral("Update check: %1 failed with code %2").arg(updateInfoAddress()).arg(code));
            // No "Failed" line follows the last try: the log is then cleared and replaced by the
            // failure lines below.
            if (attempt < kTries)
                updateLog.addLine(QStringLiteral("Server - %1 Failed.").arg(attempt));
        }
    }
    if (!fetched) {
        updateLog.clear();
        updateLog.addLine(QStringLiteral("Check Updates Failed."));
        updateLog.addLine(QStringLiteral("Please visit %1 for updates.").arg(makerHomePage()));
        return result;
    }
    result.reached = true;
    result.evaluation = evaluateUpdateInfo(body, m_installed);
    // Clearing again drops the "Trying Update Server" lines, leaving only the evaluation's lines.
    updateLog.clear();
    for (const QString &line : result.evaluation.log)
        updateLog.addLine(line);
    if (!result.evaluation.refusedAddress.isEmpty())
        log(QStringLiteral("Update check: URLToOpen is not a web address and is not opened: ") + result.evaluation.refusedAddress);
    return result;
}

} // namespace brindle
