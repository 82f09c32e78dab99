#pragma once

typedef struct _GMimeParserOptions GMimeParserOptions;

namespace brindle {

// Makes sure GMime is initialised: once for the program, cheap after that. GMime leaks
// a little on every initialisation after a shutdown, so it is set up once and shut
// down when the program ends.
class MimeLibraryUse {
public:
    MimeLibraryUse();
    ~MimeLibraryUse();
    MimeLibraryUse(const MimeLibraryUse &) = delete;
    MimeLibraryUse &operator=(const MimeLibraryUse &) = delete;
};

// The parser options for archived mail: raw 8-bit header text is read as UTF-8 (what
// the archive writes), then as Windows-1252 (what older mail mostly was). Needs a live
// MimeLibraryUse.
GMimeParserOptions *mailParserOptions();

} // namespace brindle
