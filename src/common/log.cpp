#include "common/log.h"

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
        sink(text);
}

void setLogSink(LogSink sink)
{
    installedSink() = std::move(sink);
}

} // namespace brindle
