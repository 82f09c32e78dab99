#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace brindle {

// Removes leading and trailing characters at or below the space character
// (blanks, tabs, line breaks and other control characters).
QString trim(const QString &text);

// Comparison without regard to case.
bool sameText(const QString &a, const QString &b);
bool containsText(const QString &haystack, const QString &needle);

// URL decoding as the service's addresses need it: "%XX" gives that byte,
// "%%" gives "%", "+" gives a space. The bytes are read as UTF-8.
QString urlDecode(const QString &text);

// Decodes the two entities the program meets in names taken from pages.
QString decodeAmpQuot(const QString &text);

// Joins path pieces with exactly one "/" between them.
QString joinPath(const QString &first, const QString &second);
template <typename... Rest>
QString joinPath(const QString &first, const QString &second, const Rest &...rest)
{
    return joinPath(joinPath(first, second), rest...);
}

// The folder with exactly one trailing "/".
QString withTrailingSlash(const QString &folder);

// Splits text into lines at CRLF, LF or CR, as a text file would be read.
QStringList splitLines(const QString &text);

// One replacement of a name-cleaning table.
struct TextReplacement {
    const char *from;
    const char *to;
};
// Applies each replacement in turn, without regard to case.
QString replaceEach(QString text, std::initializer_list<TextReplacement> table);

// The text without its trailing blanks (only the space character).
QString withoutTrailingBlanks(QString text);

} // namespace brindle
