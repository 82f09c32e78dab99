#pragma once

#include "platform/files/safe_path.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// What the fuzz targets share. Each target is one reader of outside input fed with
// whatever libFuzzer makes; when a reader breaks a promise, require() stops the run
// so libFuzzer keeps the input and prints where it is.
namespace brindle::fuzz {

// The input as bytes, and as the program reads page text: UTF-8, with what is not
// UTF-8 read as replacement characters.
QByteArray bytes(const uint8_t *data, size_t size);
QString text(const uint8_t *data, size_t size);

// The input cut at NUL bytes into at most `count` texts (the last keeps the rest and
// its NULs); missing parts are empty, so every target gets `count` values.
QStringList parts(const uint8_t *data, size_t size, int count);

// Aborts with what was broken and the detail when held is false.
void require(bool held, const char *what, const QString &detail = {});

// The path guard's promise for a path it accepted: the path lies below its root and
// every name after the root is neither empty, "." nor "..", holds no control
// character and no separator, and is at most 255 bytes in the file system's encoding.
// Refused paths must say why.
void requireGuardPromise(const SafePath &path, const QString &source);

// Writes bytes to a file of the scratch folder; stops the run when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

// A folder of this process below the temporary folder; HOME and the XDG folders point
// into it, so no reader finds or writes the user's own files. Removed at exit.
const QString &scratchFolder();

// For LLVMFuzzerInitialize: the scratch folder as home, Qt's own messages silenced
// (fatal ones still end the run).
void prepareProcess();

} // namespace brindle::fuzz
