/*
 * Reads and writes fault rules as JSON, tests an address against a rule's wildcard pattern, and
 * keeps the rules in force in a table guarded by a mutex. faultRulesFromJson accepts one object or
 * an array and checks each item through faultRuleFromJson; one bad item fails the whole batch.
 * FaultTable::add appends rules in order and records the http(s) hosts they redirect to. take
 * walks the rules front to back, so an earlier rule wins over a later one that also matches, and
 * it counts down rules with limited uses.
 */
#include "groupsim/fault_rules.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace brindle::groupsim {

// The pattern is split at each "*", every piece is escaped, and the pieces are joined with ".*"
// inside an anchored expression, so "a*b" must cover the whole address, starting with a and ending
// with b. DotMatchesEverything lets "*" span any character. The expression is built anew on every
// call.
static QRegularExpression patternExpression(const std::string &pattern)
{
    const QStringList pieces = QString::fromStdString(pattern).split(QLatin1Char('*'));
    QStringList escaped;
    for (const QString &piece : pieces)
        escaped << QRegularExpression::escape(piece);
    return QRegularExpression(QRegularExpression::anchoredPattern(escaped.join(QStringLiteral(".*"))),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

bool FaultRule::matches(const std::string &address) const
{
    return patternExpression(match).match(QString::fromStdString(address)).hasMatch();
}

// match is always written. Each other field is written only when it differs from its off value (0
// status or delay, -1 cutAfter or times, false flags, empty redirect), so reading the object back
// gives the same defaults.
QJsonObject faultRuleToJson(const FaultRule &rule)
{
    QJsonObject o;
    o.insert(QStringLiteral("match"), QString::fromStdString(rule.match));
    if (rule.status)
        o.insert(QStringLiteral("status"), rule.status);
    if (rule.delayMs)
        o.insert(QStringLiteral("delayMs"), rule.delayMs);
    if (rule.cutAfter >= 0)
        o.insert(QStringLiteral("cutAfter"), double(rule.cutAfter));
    if (rule.noContentLength)
        o.insert(QStringLiteral("noContentLength"), true);
    if (rule.loginRequired)
        o.insert(QStringLiteral("loginRequired"), true);
    if (rule.interstitial)
        o.insert(QStringLiteral("interstitial"), true);
    if (!rule.redirect.empty())
        o.insert(QStringLiteral("redirect"), QString::fromStdString(rule.redirect));
    if (rule.times >= 0)
        o.insert(QStringLiteral("times"), rule.times);
    return o;
}

static bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// An absent key leaves out untouched, so the caller's initial value is the default. The cast
// truncates a fractional number toward zero.
static bool readInt(const QJsonObject &o, const char *key, long long &out, QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isDouble())
        return fail(error, QStringLiteral("fault rule: \"%1\" must be a number").arg(QLatin1String(key)));
    out = static_cast<long long>(v.toDouble());
    return true;
}

static bool readBool(const QJsonObject &o, const char *key, bool &out, QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isBool())
        return fail(error, QStringLiteral("fault rule: \"%1\" must be true or false").arg(QLatin1String(key)));
    out = v.toBool();
    return true;
}

std::optional<FaultRule> faultRuleFromJson(const QJsonObject &object, QString *error)
{
    // Every key is checked before anything is read, so a misspelt key is reported even when the
    // rest is valid.
    static const QSet<QString> known = {"match", "status", "delayMs", "cutAfter", "noContentLength",
                                        "loginRequired", "interstitial", "redirect", "times"};
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key())) {
            fail(error, QStringLiteral("fault rule: unknown key \"%1\"").arg(it.key()));
            return std::nullopt;
        }
    FaultRule rule;
    rule.match = object.value(QStringLiteral("match")).toString().toStdString();
    if (rule.match.empty()) {
        fail(error, QStringLiteral("fault rule: \"match\" is missing"));
        return std::nullopt;
    }
    long long status = 0, delay = 0, cut = -1, times = -1;
    if (!readInt(object, "status", status, error) || !readInt(object, "delayMs", delay, error)
        || !readInt(object, "cutAfter", cut, error) || !readInt(object, "times", times, error)
        || !readBool(object, "noContentLength", rule.noContentLength, error)
        || !readBool(object, "loginRequired", rule.loginRequired, error)
        || !readBool(object, "interstitial", rule.interstitial, error))
        return std::nullopt;
    if (status != 0 && (status < 100 || status > 599)) {
        fail(error, QStringLiteral("fault rule: status %1 is not an HTTP status").arg(status));
        return std::nullopt;
    }
    const QJsonValue redirect = object.value(QStringLiteral("redirect"));
    if (!redirect.isUndefined()) {
        if (!redirect.isString() || redirect.toString().isEmpty()) {
            fail(error, QStringLiteral("fault rule: \"redirect\" must be an address"));
            return std::nullopt;
        }
        // A redirect with status 0 passes here. An explicit status must be 3xx: 301 passes and 200
        // fails.
        if (status != 0 && (status < 300 || status > 399)) {
            fail(error, QStringLiteral("fault rule: a redirect needs a 3xx status, not %1").arg(status));
            return std::nullopt;
        }
        rule.redirect = redirect.toString().toStdString();
    }
    rule.status = int(status);
    // A negative delay becomes 0. cutAfter and times are stored as read, and take never counts
    // down a negative times, so that rule stays in force.
    rule.delayMs = int(std::max(0LL, delay));
    rule.cutAfter = cut;
    rule.times = int(times);
    return rule;
}

std::optional<std::vector<FaultRule>> faultRulesFromJson(const QJsonValue &value, QString *error)
{
    std::vector<FaultRule> rules;
    // A single object becomes a one-item array, so both shapes share the loop. Any other non-array
    // value, null included, fails the object check.
    const QJsonArray items = value.isArray() ? value.toArray() : QJsonArray{value};
    for (const QJsonValue &item : items) {
        if (!item.isObject()) {
            fail(error, QStringLiteral("fault rule: expected an object"));
            return std::nullopt;
        }
        // The first bad item discards the rules read so far.
        auto rule = faultRuleFromJson(item.toObject(), error);
        if (!rule)
            return std::nullopt;
        rules.push_back(*rule);
    }
    return rules;
}

void FaultTable::add(const std::vector<FaultRule> &rules)
{
    std::lock_guard lock(m_mutex);
    m_rules.insert(m_rules.end(), rules.begin(), rules.end());
    for (const FaultRule &rule : rules) {
        const std::string host = httpHostOf(rule.redirect);
        if (!host.empty())
            m_redirectHosts.insert(host);
    }
}

bool FaultTable::isRedirectTarget(const std::string &host) const
{
    std::lock_guard lock(m_mutex);
    return m_redirectHosts.count(host) > 0;
}

std::string httpHostOf(const std::string &address)
{
    const QUrl url(QString::fromStdString(address));
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url.host().toLower().toStdString();
}

void FaultTable::clear()
{
    std::lock_guard lock(m_mutex);
    // Only the rules go. Redirect hosts stay recorded, so isRedirectTarget still answers for rules
    // added before.
    m_rules.clear();
}

std::vector<FaultRule> FaultTable::rules() const
{
    std::lock_guard lock(m_mutex);
    return m_rules;
}

QJsonArray FaultTable::toJson() const
{
    QJsonArray array;
    for (const FaultRule &rule : rules())
        array.append(faultRuleToJson(rule));
    return array;
}

std::optional<FaultRule> FaultTable::take(const std::string &address)
{
    std::lock_guard lock(m_mutex);
    // The first matching rule with uses left is returned. A rule with times 0 never matches. A
    // rule with times 2 is returned twice, and on the second take it is copied before it is
    // erased.
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        if (it->times == 0 || !it->matches(address))
            continue;
        FaultRule taken = *it;
        if (it->times > 0 && --it->times == 0)
            m_rules.erase(it);
        return taken;
    }
    return std::nullopt;
}

} // namespace brindle::groupsim
