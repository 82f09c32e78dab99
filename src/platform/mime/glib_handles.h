#pragma once

#include <glib-object.h>

#include <memory>

namespace brindle {

// Owning handles for GLib objects and strings, so every early return releases them.

struct GObjectRelease {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

template <typename T>
using GObjectHandle = std::unique_ptr<T, GObjectRelease>;

struct GMemoryRelease {
    void operator()(gpointer memory) const { g_free(memory); }
};

// A string GLib allocated.
using GlibText = std::unique_ptr<char, GMemoryRelease>;

} // namespace brindle
