/*
 * Keeps the two process-wide sinks in function-local statics. log masks secrets before its sink;
 * notice logs the text and also hands it to the notice sink.
 */
#include "common/log.h"

#include "common/secret_text.h"

namespace brindle {

static LogSink &installedSink()
{
    static LogSink sink;
    return sink;
}

void log(const QString &text)
{
    const LogSink &sink = installedSink();
    if (sink)
        sink(withSecretsHidden(text));
}

void setLogSink(LogSink sink)
{
    installedSink() = std::move(sink);
}

static LogSink &installedNoticeSink()
{
    static LogSink sink;
    return sink;
}

void notice(const QString &text)
{
    // Only the log copy is masked, by log(); the notice sink receives the text as given.
    log(text);
    const LogSink &sink = installedNoticeSink();
    if (sink)
        sink(text);
}

void setNoticeSink(LogSink sink)
{
    installedNoticeSink() = std::move(sink);
}

} // namespace brindle
