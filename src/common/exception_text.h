#pragma once

#include <QString>

#include <exception>

namespace brindle {

// What an exception says, for the log and for failure reasons.
inline QString exceptionText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return {};
}

} // namespace brindle
