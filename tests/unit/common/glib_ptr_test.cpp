/*
 * Checks the GLib owners by their effects: a weak pointer shows when an object has gone, and an
 * error slot is read both empty and filled. Watched holds no reference itself, so a test has to
 * hand the object to an owner and then look at alive().
 */
#include <kavel/glib_ptr.h>

#include <gtest/gtest.h>

namespace kavel::glib {
namespace {

// Whether the object still exists, through a weak pointer GLib clears.
class Watched {
public:
    Watched() : object_(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr))) {
        g_object_add_weak_pointer(object_, reinterpret_cast<gpointer*>(&object_));
    }
    ~Watched() {
        // While the object lives, GLib still knows this member's address and would later write
        // null into a destroyed Watched.
        if (object_) g_object_remove_weak_pointer(object_, reinterpret_cast<gpointer*>(&object_));
    }
    // The registered address is that of object_ in this very instance, so a copy would never be
    // cleared.
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    GObject* get() const { return object_; }
    bool alive() const { return object_ != nullptr; }

private:
    GObject* object_;
};

TEST(GlibOwners, EachReferenceIsReleasedOnceWithItsOwner) {
    Watched watched;
    {
        ObjectPtr<GObject> first(watched.get());  // takes the reference g_object_new gave
        {
            auto second = new_ref(first.get());
            first.reset();
            EXPECT_TRUE(watched.alive());  // the further reference keeps it
        }
    }
    EXPECT_FALSE(watched.alive());

    Watched a, b;
    { ObjectListPtr list(g_list_prepend(g_list_prepend(nullptr, a.get()), b.get())); }
    EXPECT_FALSE(a.alive());
    EXPECT_FALSE(b.alive());
}

TEST(GlibOwners, ErrorSlotGivesTheMessageOrTheFallback) {
    ErrorSlot none;
    EXPECT_FALSE(none);
    EXPECT_STREQ(none.message(), "unknown error");
    EXPECT_STREQ(none.message("the image could not be read"), "the image could not be read");

    ErrorSlot set;
    g_set_error_literal(set.out(), G_FILE_ERROR, G_FILE_ERROR_NOENT, "asset not found: /x");
    EXPECT_TRUE(set);
    EXPECT_STREQ(set.message("fallback"), "asset not found: /x");
}

}  // namespace
}  // namespace kavel::glib
