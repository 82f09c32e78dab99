#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace brindle {

class DownloadOptions;

// The maker's home page on MAKER_SITE: where "Update Site" goes by default.
QString makerHomePage();
// The update information file "marrowupdate.ini" on MAKER_SITE.
QString updateInfoAddress();

// The update information file: INI text, section "Update", keys "version",
// "Msg" and "URLToOpen"; values trimmed.
struct UpdateInfo {
    QString version;
    QString message;
    QString addressToOpen;
};
UpdateInfo parseUpdateInfo(const QString &iniText);

// True for a non-empty text of digits and dots only.
bool isVersionText(const QString &text);
// Compares two version texts (digits and dots) number by number from the left, missing numbers
// counting as 0: "4.3" < "4.3.1" < "4.4" < "4.10" < "5"; "4.3" equals "4.3.0".
// Negative, zero or positive as a is older, the same or newer than b.
int compareVersions(const QString &a, const QString &b);
// The version as the window shows it: dots as the locale's decimal separator.
QString shownVersion(const QString &version, const QLocale &locale = QLocale());
// True for an absolute http or https address with a host: the only kind of
// address the update file may have opened.
bool isWebAddress(const QString &address);

// What the update window shows after the update file was read.
struct UpdateEvaluation {
    QStringList log;                       // the log's lines (it is cleared first)
    std::optional<QString> currentVersion; // for "Current Version :"; none: left as it was
    bool newVersion = false;               // the current version is shown in bold
    QString addressToOpen;                 // open in the browser now and keep for "Update Site"
    QString refusedAddress;                // a URLToOpen that is not a web address: not opened
};

// The evaluation of the update file's text against the installed version:
//   - "version" of digits and dots: newer than installed gives it as the current
//     version, in bold, and the lines "New Version Available : " and " "; otherwise
//     the installed version, the lines "You are using the latest version : " and " ",
//     and nothing more is done;
//   - "version" empty: the installed version and "You are using the latest version";
//   - "version" with other characters: nothing is shown for it;
//   - unless it ended above, "Msg" when not empty is added to the log, and
//     "URLToOpen" when not empty is the address to open, provided it is an http or
//     https address (anything else is refused, never opened).
UpdateEvaluation evaluateUpdateInfo(const QString &iniText, const QString &installedVersion);

// Receives the update window's log as the check writes it.
class UpdateLog {
public:
    virtual ~UpdateLog() = default;
    virtual void clear() = 0;
    virtual void addLine(const QString &line) = 0;
};

struct UpdateCheckResult {
    bool reached = false;        // the update file was fetched and evaluated
    UpdateEvaluation evaluation; // when reached
};

// The update window's check: clears the log, tries to fetch the update file up to
// three times with a fresh HTTP client each time ("Trying Update Server - N" before
// try N, "Server - N Failed." after a failed one; an answer outside 200 to 299 is a
// failure), then evaluates it. After the third failure the log holds "Check Updates
// Failed." and a line that sends the user to the maker's site. Opens nothing: the
// window opens the result's address. Runs in the calling thread; the log is written
// from it.
class UpdateCheck {
public:
    static constexpr int kTries = 3;

    // options gives the time-out of each try (the default options' when none).
    explicit UpdateCheck(const DownloadOptions *options = nullptr, QString installedVersion = QString());

    const QString &installedVersion() const { return m_installed; }
    UpdateCheckResult run(UpdateLog &log) const;

private:
    const DownloadOptions *m_options;
    QString m_installed;
};

} // namespace brindle
