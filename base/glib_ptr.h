#pragma once
// Owning pointers for GLib, GObject and WebKit handles: one release per handle, written once here instead of
// beside every use. Only code that already uses GLib includes this.
#include <glib-object.h>

#include <memory>

namespace kuvari {

template <auto Release>
struct ReleaseWith {
  template <class T>
  void operator()(T* handle) const {
    if (handle != nullptr) Release(handle);
  }
};

template <class T, auto Release>
using glib_ptr = std::unique_ptr<T, ReleaseWith<Release>>;

template <class T>
using gobject_ptr = glib_ptr<T, g_object_unref>;

using gvariant_ptr = glib_ptr<GVariant, g_variant_unref>;
using gerror_ptr = glib_ptr<GError, g_error_free>;
using gchar_ptr = glib_ptr<char, g_free>;

// Takes a new reference to a handle someone else owns.
template <class T>
gobject_ptr<T> ref_gobject(T* handle) {
  return gobject_ptr<T>(static_cast<T*>(g_object_ref(handle)));
}

}  // namespace kuvari
