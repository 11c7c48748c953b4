#pragma once
// Owners of GLib and GObject references, so that every path releases what it took exactly once. Shared
// by the platform layers (window and view, credential store).

#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace corvala {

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

// A text handed to GLib without a copy: the bytes own it and free it with their last reference.
inline GBytesPtr bytes_owning(std::string text) {
  auto* owned = new std::string(std::move(text));
  return GBytesPtr(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned));
}

}  // namespace corvala
