#pragma once

#include <QString>
#include <QStringList>

namespace brindle {

// Keeping credentials out of the log, page copies and the terminal.

// The address with the value of every password-like query parameter ("passwd",
// "password", "pass", "pwd"; any case) replaced by "*****". Use it wherever an
// address is written out.
QString redactedAddress(const QString &address);

// Registers a text that must never be written out (the session's password). Its
// percent-encoded form is registered too, so it is found inside addresses as well.
// An empty text is ignored. Thread-safe.
void hideSecret(const QString &secret);
// Forgets every registered text (tests).
void forgetSecrets();

// The text with every registered secret, and every password-like query value,
// replaced by "*****". log() passes every entry through it. Thread-safe.
QString withSecretsHidden(const QString &text);
QStringList withSecretsHidden(const QStringList &lines);

} // namespace brindle
