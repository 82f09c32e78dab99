/*
 * Turns a key below HKEY_CURRENT_USER into REGEDIT4 text. exportRegistryKey normalizes the path
 * and writes the header and the final empty line, while writeKey walks the key and its subkeys
 * depth first. writeKey appends to one shared RegFileExport and records names it cannot write in
 * leftOut. regFileValueLines chooses the form of each value's line.
 */
#include "maintenance/reg_file_writer.h"

#include "platform/registry/registry.h"

namespace brindle {

namespace {

const QByteArray kLineEnd("\r\n");
constexpr qsizetype kWrapWidth = 77;

// Backslashes are doubled first, so the backslash that the second step puts before a quote is not
// doubled as well.
QByteArray escaped(QByteArray text)
{
    text.replace('\\', "\\\\");
    text.replace('"', "\\\"");
    return text;
}

bool holdsLineBreak(const QByteArray &text)
{
    return text.contains('\r') || text.contains('\n');
}

QByteArray namePart(const QString &name)
{
    if (name.isEmpty())
        return "@=";
    return '"' + escaped(name.toUtf8()) + "\"=";
}

// Appends the bytes to line as "xx,xx,...", wrapping as described in the header.
QByteArray wrappedBytes(QByteArray line, const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QByteArray item = QByteArray::number(quint8(bytes.at(i)), 16).rightJustified(2, '0');
        if (i + 1 < bytes.size())
            item += ',';
        // Example: on a 74-character line the item "1f," makes 77, so it still goes on this line,
        // followed by "\" and CR LF; the next line starts with two blanks.
        if (line.size() + item.size() >= kWrapWidth) {
            out += line + item + '\\' + kLineEnd;
            line = "  ";
        } else {
            line += item;
        }
    }
    return out + line + kLineEnd;
}

QByteArray hexPrefix(RegistryType type)
{
    if (type == RegistryType::Binary)
        return "hex:";
    return "hex(" + QByteArray::number(quint32(type)) + "):";
}

void writeKey(const Registry &registry, const QString &key, const QString &shownPath, RegFileExport &out)
{
    const QByteArray keyLine = kLineEnd + '[' + shownPath.toUtf8() + ']' + kLineEnd;
    const QStringList names = registry.valueNames(key);
    // The key line is written before the first value actually written, or at once when there are
    // no value names; a key whose values are all empty or left out gets no key line.
    bool keyLineWritten = false;
    if (names.isEmpty()) {
        out.text += keyLine;
        keyLineWritten = true;
    }
    for (const QString &name : names) {
        const auto value = registry.read(key, name);
        if (!value || value->data.isEmpty())
            continue;
        if (holdsLineBreak(name.toUtf8())) {
            out.leftOut.append(QStringLiteral("the value \"%1\" of %2: a line break in its name").arg(name, shownPath));
            continue;
        }
        if (!keyLineWritten) {
            out.text += keyLine;
            keyLineWritten = true;
        }
        out.text += regFileValueLines(name, *value);
    }
    for (const QString &sub : registry.keyNames(key)) {
        if (holdsLineBreak(sub.toUtf8())) {
            out.leftOut.append(QStringLiteral("the key \"%1\" below %2: a line break in its name").arg(sub, shownPath));
            continue;
        }
        writeKey(registry, key + QLatin1Char('\\') + sub, shownPath + QLatin1Char('\\') + sub, out);
    }
}

} // namespace

QByteArray regFileValueLines(const QString &name, const RegistryValue &value)
{
    if (value.data.isEmpty())
        return {};
    const QByteArray start = namePart(name);
    if (value.type == RegistryType::String) {
        // String data is cut at its first NUL, so a terminator and anything after it are not
        // written.
        const qsizetype end = value.data.indexOf('\0');
        const QByteArray text = end < 0 ? value.data : value.data.left(end);
        if (!holdsLineBreak(text))
            return start + '"' + escaped(text) + '"' + kLineEnd;
    }
    if (const auto number = value.toDword())
        return start + "dword:" + QByteArray::number(*number, 16).rightJustified(8, '0') + kLineEnd;
    return wrappedBytes(start + hexPrefix(value.type), value.data);
}

RegFileExport exportRegistryKey(const Registry &registry, const QString &key)
{
    RegFileExport out;
    out.text = "REGEDIT4" + kLineEnd;
    // Empty parts are dropped: "\Software\\Brindle2\" becomes "Software\Brindle2", both as the
    // registry path and in the shown key line.
    const QString path = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
    writeKey(registry, path, QStringLiteral("HKEY_CURRENT_USER\\") + path, out);
    out.text += kLineEnd;
    return out;
}

} // namespace brindle
