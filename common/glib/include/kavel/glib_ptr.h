// Scope owners for GLib and GObject values. What a GLib-style call hands
// over (a new reference, a string or buffer to g_free, a GError) is owned
// at once and released on every path, however the function is left.
#pragma once

#include <glib-object.h>

#include <memory>

namespace kavel::glib {

// Calls `Release` with the pointer; std::unique_ptr never calls it on null.
template <auto Release>
struct Releaser {
    template <class T>
    void operator()(T* value) const noexcept {
        Release(value);
    }
};

// A pointer released with `Release`, for the types without an alias below:
// Owned<GdkEvent, gdk_event_free>.
template <class T, auto Release>
using Owned = std::unique_ptr<T, Releaser<Release>>;

// A GObject reference.
template <class T>
using ObjectPtr = Owned<T, g_object_unref>;
// A string or buffer to g_free.
template <class T = char>
using FreePtr = Owned<T, g_free>;
// A NULL-ended array of strings.
using StrvPtr = Owned<char*, g_strfreev>;
using BytesPtr = Owned<GBytes, g_bytes_unref>;
using ErrorPtr = Owned<GError, g_error_free>;
using HashTablePtr = Owned<GHashTable, g_hash_table_unref>;
// A list whose items it does not own (gtk_container_get_children).
using ListPtr = Owned<GList, g_list_free>;

inline void free_object_list(GList* list) { g_list_free_full(list, g_object_unref); }
// A list of GObject references, each released with the list.
using ObjectListPtr = Owned<GList, free_object_list>;

// A further reference to `object`, owned.
template <class T>
ObjectPtr<T> new_ref(T* object) {
    return ObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// Collects the GError of a C call: `call(..., error.out())`.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() {
        if (raw_) g_error_free(raw_);
    }

    GError** out() { return &raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    // The error's message, or `fallback` when there is none.
    const char* message(const char* fallback = "unknown error") const {
        return raw_ && raw_->message ? raw_->message : fallback;
    }

private:
    GError* raw_ = nullptr;
};

}  // namespace kavel::glib
