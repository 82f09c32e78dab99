#pragma once

#include <QString>

#include <functional>

namespace brindle {

// Writes one entry to the application log. Every layer logs through this call;
// the diagnostics layer installs the sink that writes the log file (and decides
// whether logging is on). Without a sink nothing is written. Registered secrets
// and password-like query values never reach the sink (see secret_text.h). Thread-safe.
void log(const QString &text);

using LogSink = std::function<void(const QString &text)>;

// Installs the sink (or removes it with an empty function). Call while no other
// thread logs, e.g. at start-up.
void setLogSink(LogSink sink);

// Something the user must hear of at once, not only in the log (a damaged settings
// store moved aside, say): written to the log and handed to the notice sink, which
// the front end installs (brindle-cli prints it on stderr). Thread-safe.
void notice(const QString &text);
void setNoticeSink(LogSink sink);

} // namespace brindle
