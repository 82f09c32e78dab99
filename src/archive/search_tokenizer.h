#pragma once

#include <QString>

struct sqlite3;

namespace brindle {

// Name of the full-text tokenizer the archive's search database uses.
inline constexpr char kSearchTokenizer[] = "brindle_words";

// Registers the tokenizer on a connection; every connection that reads or writes the
// search table needs it. It is SQLite's "unicode61" (case and diacritics folded)
// with one addition: Chinese, Japanese and Korean text, which has no blanks between
// words, is cut into single characters, so a word of those scripts is found as the
// phrase of its characters. False, with the reason in error, when FTS5 is missing.
bool registerSearchTokenizer(sqlite3 *db, QString *error);

} // namespace brindle
