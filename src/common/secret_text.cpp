/*
 * Masks credentials in text in two steps. A regular expression replaces password-like query
 * values, and a mutex-guarded list of registered secrets is replaced by "*****". hideSecret fills
 * the list, and withSecretsHidden applies both steps.
 */
#include "common/secret_text.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace brindle {

namespace {

const QString kMask = QStringLiteral("*****");

std::mutex &secretsMutex()
{
    static std::mutex mutex;
    return mutex;
}

QStringList &secrets()
{
    static QStringList list;
    return list;
}

// "passwd=VALUE" after "?", "&" or ";", up to the next separator, quote, blank or "#".
const QRegularExpression &passwordParameter()
{
    // Group 1 keeps the separator and the name, so "?pwd=abc&x=1" becomes "?pwd=*****&x=1".
    static const QRegularExpression pattern(
        QStringLiteral("([?&;](?:passwd|password|pass|pwd)=)[^&;#\"'<>\\s]*"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString redactedAddress(const QString &address)
{
    QString text = address;
    return text.replace(passwordParameter(), QStringLiteral("\\1") + kMask);
}

void hideSecret(const QString &secret)
{
    if (secret.isEmpty())
        return;
    std::lock_guard lock(secretsMutex());
    QStringList &list = secrets();
    // The plain text and its percent-encoded form are stored once each; when encoding changes
    // nothing, the two are equal and only one entry is added.
    for (const QString &form : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret))}) {
        if (!list.contains(form))
            list.append(form);
    }
    // Longest first, so a secret that contains another is masked whole.
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void forgetSecrets()
{
    std::lock_guard lock(secretsMutex());
    secrets().clear();
}

QString withSecretsHidden(const QString &text)
{
    // Password parameters are masked before the lock is taken, since this step needs no shared
    // list.
    QString result = redactedAddress(text);
    std::lock_guard lock(secretsMutex());
    // Replacement follows the list's order, longest first.
    for (const QString &secret : std::as_const(secrets()))
        result.replace(secret, kMask);
    return result;
}

QStringList withSecretsHidden(const QStringList &lines)
{
    QStringList result;
    result.reserve(lines.size());
    for (const QString &line : lines)
        result.append(withSecretsHidden(line));
    return result;
}

} // namespace brindle
