/*
 * Deleters that let std::unique_ptr own GLib objects, variants and errors, each released with its
 * own GLib free call. Every deleter skips null, so an empty handle frees nothing.
 */
#pragma once
// Owning handles for the GLib objects the BlueZ backend holds.
#include <gio/gio.h>

#include <memory>
#include <string>

namespace kuvari::printing::bluetooth::platform::bluez {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
// Works for any GObject type, because the deleter takes a gpointer.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GVariantUnref {
  void operator()(GVariant* value) const {
    if (value != nullptr) g_variant_unref(value);
  }
};
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GErrorFree {
  void operator()(GError* error) const {
    if (error != nullptr) g_error_free(error);
  }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace kuvari::printing::bluetooth::platform::bluez
