/*
 * Initialises GMime once for the program through a function-local static whose destructor shuts it
 * down at exit, and builds the shared mail parser options on their first use.
 */
#include "platform/mime/mime_library.h"

#include <gmime/gmime.h>

#include <memory>

namespace brindle {

namespace {

struct MimeLibrary {
    MimeLibrary() { g_mime_init(); }
    ~MimeLibrary() { g_mime_shutdown(); }
};

using ParserOptions = std::unique_ptr<GMimeParserOptions, decltype(&g_mime_parser_options_free)>;

ParserOptions makeParserOptions()
{
    ParserOptions options(g_mime_parser_options_new(), g_mime_parser_options_free);
    static const char *fallbackCharsets[] = {"UTF-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options.get(), fallbackCharsets);
    return options;
}

} // namespace

MimeLibraryUse::MimeLibraryUse()
{
    // Built by the first MimeLibraryUse only; later constructions just pass the static's guard.
    static const MimeLibrary library;
}

MimeLibraryUse::~MimeLibraryUse() = default;

GMimeParserOptions *mailParserOptions()
{
    static const ParserOptions options = makeParserOptions();
    return options.get();
}

} // namespace brindle
