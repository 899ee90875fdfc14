// Scope owners for the GLib and libsecret objects of the credential store.
#pragma once

#include <glib-object.h>
#include <libsecret/secret.h>

#include <memory>

namespace kavel::signin::detail {

struct GObjectUnref {
    void operator()(gpointer object) const { if (object) g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { if (error) g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GHashTableUnref {
    void operator()(GHashTable* table) const { if (table) g_hash_table_unref(table); }
};
using GHashTablePtr = std::unique_ptr<GHashTable, GHashTableUnref>;

// A GList of GObject references (what secret_service_search_sync returns).
struct GObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using GObjectListPtr = std::unique_ptr<GList, GObjectListFree>;

struct SecretValueUnref {
    void operator()(SecretValue* value) const { if (value) secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Collects a GError from a C call: `call(error.out())`.
class ErrorSlot {
public:
    GError** out() { return &raw_; }
    ~ErrorSlot() { if (raw_) g_error_free(raw_); }
    explicit operator bool() const { return raw_ != nullptr; }
    const char* message() const { return raw_ && raw_->message ? raw_->message : "unknown error"; }

private:
    GError* raw_ = nullptr;
};

}  // namespace kavel::signin::detail
