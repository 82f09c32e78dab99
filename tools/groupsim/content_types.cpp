/*
 * Maps a file name to a Content-Type by its extension, looked up without regard to case in a fixed
 * table, and returns the caller's fallback when the name has no extension or the table has no
 * entry for it.
 */
#include "groupsim/content_types.h"

#include <QByteArray>

#include <string_view>
#include <utility>

namespace brindle::groupsim {

namespace {

// Searched linearly, so order does not matter. Suffixes are lowercase because the extension is
// lowered before comparing.
constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
    {"bmp", "image/bmp"},
    {"csv", "text/csv"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"gif", "image/gif"},
    {"gz", "application/gzip"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"rtf", "application/rtf"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"txt", "text/plain"},
    {"wav", "audio/x-wav"},
    {"webp", "image/webp"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"zip", "application/zip"},
};

} // namespace

std::string contentTypeForName(const std::string &name, const std::string &fallback)
{
    // The last dot decides: "backup.tar.GZ" gives "GZ", lowered to "gz", hence application/gzip. A
    // name ending in a dot yields an empty extension and so the fallback.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return fallback;
    const std::string extension = QByteArray::fromStdString(name.substr(dot + 1)).toLower().toStdString();
    for (const auto &[suffix, type] : kTypes) {
        if (suffix == extension)
            return std::string(type);
    }
    return fallback;
}

} // namespace brindle::groupsim
