/*
 * Locks and unlocks the session's default keyring collection over D-Bus for the length of a scope.
 * The constructor looks up the collection's path and locks it; the destructor opens a plain
 * session, unlocks the same path with the password and closes the session. Both then read the
 * Locked property to confirm the result. The bus requests share one helper, which records a test
 * failure itself, so callers only need to handle null.
 */
#include "locked_keyring.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <kavel/glib_ptr.h>

namespace kavel::signin::test {
namespace {

using glib::ErrorSlot;
using VariantPtr = glib::Owned<GVariant, g_variant_unref>;

constexpr const char* kSecrets = "org.freedesktop.secrets";
constexpr const char* kServicePath = "/org/freedesktop/secrets";

// One call on the session bus; null (with a test failure) when it failed.
VariantPtr call(const char* path, const char* interface, const char* method, GVariant* args, const char* reply) {
    ErrorSlot error;
    glib::ObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) {
        ADD_FAILURE() << "no session bus: " << error.message();
        // The call below would consume the floating arguments. Without a bus it is never made, so
        // they are sunk and released here to avoid a leak.
        if (args) g_variant_unref(g_variant_ref_sink(args));
        return nullptr;
    }
    VariantPtr answer(g_dbus_connection_call_sync(bus.get(), kSecrets, path, interface, method, args,
                                                  G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                                                  error.out()));
    if (!answer) ADD_FAILURE() << method << ": " << error.message();
    return answer;
}

std::string default_collection_path() {
    VariantPtr answer =
        call(kServicePath, "org.freedesktop.Secret.Service", "ReadAlias", g_variant_new("(s)", "default"), "(o)");
    const char* path = nullptr;
    if (answer) g_variant_get(answer.get(), "(&o)", &path);
    // The "&o" format lends a pointer into the answer, so the path is copied into the returned
    // string before the answer is released.
    return path ? path : "";
}

}  // namespace

LockedKeyring::LockedKeyring() : collection_(default_collection_path()) {
    // The "^ao" format reads a C array of paths up to a null pointer, hence the second element.
    const char* paths[] = {collection_.c_str(), nullptr};
    (void)call(kServicePath, "org.freedesktop.Secret.Service", "Lock", g_variant_new("(^ao)", paths), "(aoo)");
    EXPECT_TRUE(collection_locked());
}

LockedKeyring::~LockedKeyring() {
    // gnome-keyring's own call for unlocking with the password over a plain
    // session: only the test's password crosses the bus.
    VariantPtr session = call(kServicePath, "org.freedesktop.Secret.Service", "OpenSession",
                              g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
    // The helper has already recorded the failure; without a session path there is nothing to
    // unlock with.
    if (!session) return;
    const char* session_path = nullptr;
    g_variant_get(session.get(), "(v&o)", nullptr, &session_path);
    const char* password = std::getenv("KEYRING_PASSWORD") ? std::getenv("KEYRING_PASSWORD") : "kavel-test";
    GVariant* no_parameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1);
    // strlen leaves out the terminating NUL, so only the password's own bytes are sent.
    GVariant* secret = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, std::strlen(password), 1);
    (void)call(kServicePath, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
               g_variant_new("(o(o@ay@ays))", collection_.c_str(), session_path, no_parameters, secret, "text/plain"),
               "()");
    (void)call(session_path, "org.freedesktop.Secret.Session", "Close", nullptr, "()");
    EXPECT_FALSE(collection_locked());
}

// Also false when a bus call fails, but the helper has recorded a test failure by then.
bool LockedKeyring::collection_locked() {
    std::string path = default_collection_path();
    if (path.empty()) return false;
    VariantPtr answer = call(path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                             g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), "(v)");
    if (!answer) return false;
    VariantPtr value;
    GVariant* raw = nullptr;
    g_variant_get(answer.get(), "(v)", &raw);
    // Unpacking "(v)" hands over a reference of its own, which the owner takes so that it is
    // released on return.
    value.reset(raw);
    return g_variant_get_boolean(value.get());
}

}  // namespace kavel::signin::test
