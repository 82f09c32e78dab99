/*
 * Registers an FTS5 tokenizer that wraps the built-in "unicode61" tokenizer with diacritics
 * removed. It splits that tokenizer's tokens further, so each Han, kana or Hangul character
 * becomes a token of its own and words in scripts written without spaces can be found. fts5Api
 * gets the fts5_api pointer through FTS5's pointer-binding query. createTokenizer builds a
 * WordTokenizer that owns an inner unicode61 instance. tokenize runs the inner tokenizer with
 * splitToken as its callback, carrying the caller's emit function through TokenContext.
 */
#include "archive/search_tokenizer.h"

#include <sqlite3.h>

#include <memory>

namespace brindle {

namespace {

fts5_api *fts5Api(sqlite3 *db)
{
    // Stays null when the query cannot be prepared, which happens when SQLite lacks FTS5.
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        // The type string must be "fts5_api_ptr", or FTS5 does not fill the pointer.
        sqlite3_bind_pointer(statement, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

// Han, kana, Hangul and the CJK punctuation-free blocks around them.
bool isUnspacedScript(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30ff)     // Hiragana, Katakana
        || (c >= 0x3400 && c <= 0x4dbf)     // CJK Extension A
        || (c >= 0x4e00 && c <= 0x9fff)     // CJK Unified Ideographs
        || (c >= 0xac00 && c <= 0xd7af)     // Hangul syllables
        || (c >= 0xf900 && c <= 0xfaff)     // CJK Compatibility Ideographs
        || (c >= 0x31f0 && c <= 0x31ff)     // Katakana extensions
        || (c >= 0xff66 && c <= 0xff9f)     // half-width Katakana
        || (c >= 0x20000 && c <= 0x2ffff);  // CJK Extensions B and later
}

// One UTF-8 character at text[at]: its code point and length in bytes.
char32_t decodeAt(const char *text, int size, int at, int &length)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length: below 0x80 one byte, below 0xe0 two, below 0xf0 three,
    // otherwise four.
    length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
    // A sequence cut off by the end of the token is taken as a single byte with the lead byte's
    // value.
    if (at + length > size) {
        length = 1;
        return byte;
    }
    // For example, "é" is C3 A9: 0xC3 & 0x1f is 3, and (3 << 6) | 0x29 is 0xE9.
    char32_t c = length == 1 ? byte : length == 2 ? byte & 0x1f : length == 3 ? byte & 0x0f : byte & 0x07;
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
    return c;
}

struct WordTokenizer {
    fts5_tokenizer inner{};
    Fts5Tokenizer *innerInstance = nullptr;
};

struct TokenContext {
    void *callerContext;
    int (*emit)(void *, int, const char *, int, int, int);
};

// Passes a token on, or, when it holds characters of the unspaced scripts, each run
// of other characters and each such character as a token of its own.
int splitToken(void *context, int flags, const char *token, int size, int start, int end)
{
    auto *target = static_cast<TokenContext *>(context);
    bool unspaced = false;
    // The first pass only asks whether any such character occurs; tokens without one pass through
    // unchanged.
    for (int at = 0, length = 0; at < size && !unspaced; at += length)
        unspaced = isUnspacedScript(decodeAt(token, size, at, length));
    if (!unspaced)
        return target->emit(target->callerContext, flags, token, size, start, end);
    int runStart = 0;
    // For example, "abc日本" is emitted as "abc", "日" and "本". Every piece keeps the whole token's
    // start and end offsets.
    for (int at = 0, length = 0; at < size; at += length) {
        if (!isUnspacedScript(decodeAt(token, size, at, length)))
            continue;
        if (at > runStart) {
            // A non-zero code from emit stops the split and is handed back to FTS5.
            if (const int rc = target->emit(target->callerContext, flags, token + runStart, at - runStart, start, end))
                return rc;
        }
        if (const int rc = target->emit(target->callerContext, flags, token + at, length, start, end))
            return rc;
        runStart = at + length;
    }
    if (runStart < size)
        return target->emit(target->callerContext, flags, token + runStart, size - runStart, start, end);
    return SQLITE_OK;
}

// Arguments from the table definition are ignored.
int createTokenizer(void *apiContext, const char **, int, Fts5Tokenizer **out)
{
    auto *api = static_cast<fts5_api *>(apiContext);
    // The unique_ptr frees the wrapper when a step below fails.
    auto tokenizer = std::make_unique<WordTokenizer>();
    void *innerContext = nullptr;
    int rc = api->xFindTokenizer(api, "unicode61", &innerContext, &tokenizer->inner);
    if (rc != SQLITE_OK)
        return rc;
    // Mode 2 of remove_diacritics drops the diacritics from letters, so an accented letter matches
    // its plain form.
    const char *arguments[] = {"remove_diacritics", "2"};
    rc = tokenizer->inner.xCreate(innerContext, arguments, 2, &tokenizer->innerInstance);
    if (rc != SQLITE_OK)
        return rc;
    *out = reinterpret_cast<Fts5Tokenizer *>(tokenizer.release());
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer *instance)
{
    auto *tokenizer = reinterpret_cast<WordTokenizer *>(instance);
    if (tokenizer->innerInstance)
        tokenizer->inner.xDelete(tokenizer->innerInstance);
    delete tokenizer;
}

int tokenize(Fts5Tokenizer *instance, void *context, int flags, const char *text, int size,
             int (*emit)(void *, int, const char *, int, int, int))
{
    auto *tokenizer = reinterpret_cast<WordTokenizer *>(instance);
    TokenContext target{context, emit};
    // The caller's context and emit travel in target, which lives only for this call, so
    // splitToken can reach them.
    return tokenizer->inner.xTokenize(tokenizer->innerInstance, &target, flags, text, size, splitToken);
}

} // namespace

bool registerSearchTokenizer(sqlite3 *db, QString *error)
{
    fts5_api *api = fts5Api(db);
    if (!api) {
        if (error)
            *error = QStringLiteral("this SQLite has no full-text search (FTS5)");
        return false;
    }
    fts5_tokenizer methods{createTokenizer, deleteTokenizer, tokenize};
    // The api is passed as the context so that createTokenizer can look up unicode61.
    if (api->xCreateTokenizer(api, kSearchTokenizer, api, &methods, nullptr) != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("cannot register the search tokenizer: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

} // namespace brindle
