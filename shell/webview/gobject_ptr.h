#pragma once
// Owning pointers for GLib, GObject and WebKit handles: one release per handle,
// written once here instead of beside every use.
#include <glib-object.h>

#include <memory>

namespace kuvari::shell {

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

// Takes a new reference to a handle someone else owns.
template <class T>
gobject_ptr<T> ref_gobject(T* handle) {
  return gobject_ptr<T>(static_cast<T*>(g_object_ref(handle)));
}

}  // namespace kuvari::shell
