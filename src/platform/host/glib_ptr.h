#pragma once
// Owners of GLib and GObject references, so that every path releases what it took exactly once.

#include <glib-object.h>

#include <memory>

namespace corvala::host {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

// A reference released by the type's own function, for the boxed and WebKit types that are no GObjects.
template <auto release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* pointer) const {
    release(pointer);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
template <typename T, auto release>
using OwnedPtr = std::unique_ptr<T, ReleaseWith<release>>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;
using GCharPtr = std::unique_ptr<gchar, GFree>;

}  // namespace corvala::host
