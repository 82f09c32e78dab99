#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace brindle {

// INI text with the rules of Windows profile files: a "[section]" line, then
// "key=value" lines; sections and keys compare without regard to case and keep
// their file order; booleans are written "0"/"1" and read as integers (non-zero
// is true); integers are written in decimal and read in decimal or "0x"
// hexadecimal, and a value that is no number gives the default of the read;
// string values are cut at 255 characters and lose the blanks at their ends (which
// would not read back); a string list is a section of its own with "Count" and the
// keys "1" to n. Text is UTF-8; a NUL ends a name or a value.
//
// Names often come from outside (record keys are file names from pages), so every
// name is made one that reads back as itself: line breaks become blanks, the blanks
// at its ends go, and the characters that would end it early are written as percent
// escapes: "]" in a section name ("%5D"), "=" in a key ("%3D"), and a key's first
// "[", ";", "#" or byte order mark ("%5B", "%3B", "%23", "%FEFF"). Reads and writes apply the same rule, so a
// name finds its value; sections() and keys() list the names as the file holds them.
// A key that is empty, or blank, cannot be held: writing it does nothing.
//
// A file is read when the object is created. Changes are written when save() is
// called or the object is released, and only when there are changes. Writing
// replaces the file atomically (a temporary file beside it, flushed to disk and
// renamed over it), so a crash leaves the old file or the new one, never half of
// one. The changes are applied to the file as it is on disk at that moment, so
// two objects of one file in this program never drop each other's keys.
//
// A file that cannot be read, or that holds no text, reads as empty. A file that
// exists but cannot be opened is never overwritten (save() fails), so nothing
// already stored is lost.
class IniFile {
public:
    enum class LoadResult {
        NoFile,     // the file does not exist (or the object holds text in memory)
        Read,       // the file was read
        NotText,    // the file holds binary data; it reads as empty
        Unreadable, // the file exists but cannot be read; it reads as empty and is not written
    };

    explicit IniFile(const QString &path);
    ~IniFile();

    IniFile(IniFile &&other) noexcept;
    IniFile &operator=(IniFile &&) = delete;
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    // INI text held in memory only; save() has no file to write.
    static IniFile fromText(const QString &text);

    const QString &path() const;
    LoadResult loaded() const;

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    // Section names in file order (keys before the first section header are not a section).
    QStringList sections() const;
    // Key names of a section in file order; empty when the section is missing.
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // Entries "1" to "Count" that exist, in order of their number.
    QStringList readStringList(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    // Removes the keys "1" to the old count, then writes "Count" and the entries.
    void writeStringList(const QString &section, const QStringList &entries);

    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // The INI text as it would be written.
    QString toText() const;

    // Writes pending changes; true when there was nothing to write or the file
    // was replaced. On failure the file on disk is unchanged and the changes stay
    // pending.
    bool save();

protected:
    enum class NameLimit { None, Cut255 };
    IniFile(const QString &path, NameLimit limit);

private:
    struct Impl;
    std::unique_ptr<Impl> m_d;
};

// The record files of the download pools: besides the rules above, the file path,
// every section name and every key are cut at 255 characters before use.
class RecordIniFile : public IniFile {
public:
    explicit RecordIniFile(const QString &path);
};

} // namespace brindle
