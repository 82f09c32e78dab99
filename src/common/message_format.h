#pragma once

#include <optional>

namespace brindle {

// How the Messages section stores each message (the start dialog's format list).
enum class MessageFormat {
    Html = 0,           // "HTML File": the page's HTML, ".html"
    OutlookExpress = 1, // "Outlook Express Mail ( .eml File )": the message source, ".eml"
    OutlookMsg = 2,     // "MS Outlook Mail ( .msg File )": ".eml", then converted to ".msg"
    Thunderbird = 3,    // "Netscape/ Thunderbird Mail ( .eml File )": as OutlookExpress
    WindowsMail = 4,    // "Windows Mail ( .eml File )": as OutlookExpress
};

// Every format but Html stores the message source.
inline bool isMailFormat(MessageFormat format)
{
    return format != MessageFormat::Html;
}

// The format stored under a number; none for numbers outside 0 to 4.
inline std::optional<MessageFormat> messageFormatFromNumber(int number)
{
    if (number < int(MessageFormat::Html) || number > int(MessageFormat::WindowsMail))
        return std::nullopt;
    return MessageFormat(number);
}

} // namespace brindle
