#pragma once

namespace brindle::tessel {

// Keeps GMime initialised for its lifetime. GMime counts its users, so nested
// instances are cheap; the last one to go shuts the library down and frees its
// global tables (charset maps, iconv cache), which leak checkers would report otherwise.
class MimeLibrary {
public:
    MimeLibrary();
    ~MimeLibrary();
    MimeLibrary(const MimeLibrary &) = delete;
    MimeLibrary &operator=(const MimeLibrary &) = delete;
};

} // namespace brindle::tessel
