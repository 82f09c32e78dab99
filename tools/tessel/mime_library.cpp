/*
 * Ties GMime's global setup and shutdown to one object's lifetime.
 */
#include "mime_library.h"

#include <gmime/gmime.h>

namespace brindle::tessel {

MimeLibrary::MimeLibrary()
{
    g_mime_init();
}

MimeLibrary::~MimeLibrary()
{
    g_mime_shutdown();
}

} // namespace brindle::tessel
