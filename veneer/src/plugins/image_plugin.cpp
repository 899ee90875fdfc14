// "plugin:image|...": images made from raw pixels, from encoded bytes (any
// format GdkPixbuf reads: PNG, JPEG, ...) or from a file, and read back.
#include <cstring>

#include <kavel/glib_ptr.h>

#include "plugins/core_plugins.h"
#include "plugins/image.h"
#include "plugins/plugin_support.h"

namespace veneer::detail {

using kavel::glib::ObjectPtr;

// Only 8-bit RGB pixbufs pass, since the copy below counts on one byte a channel. The result owns
// its pixels, so the caller may release the pixbuf afterwards.
kavel::Result<std::shared_ptr<Image>> image_from_pixbuf(GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
        return kavel::fail("unsupported pixel format");
    // Both branches give a reference that ObjectPtr may release: new_ref takes one more on the
    // caller's pixbuf, while add_alpha makes a new pixbuf. FALSE means that no colour is turned
    // transparent, so the three zeros after it go unused.
    auto with_alpha = gdk_pixbuf_get_has_alpha(pixbuf)
                          ? kavel::glib::new_ref(pixbuf)
                          : ObjectPtr<GdkPixbuf>(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
    auto image = std::make_shared<Image>();
    image->width = std::uint32_t(gdk_pixbuf_get_width(with_alpha.get()));
    image->height = std::uint32_t(gdk_pixbuf_get_height(with_alpha.get()));
    size_t row = size_t(image->width) * 4;
    int stride = gdk_pixbuf_get_rowstride(with_alpha.get());
    const guint8* pixels = gdk_pixbuf_read_pixels(with_alpha.get());
    image->rgba.resize(row * image->height);
    // Rows are copied one at a time because a pixbuf may pad each row up to its stride, while
    // `rgba` has no gaps. The last row may lack that padding, so one copy of stride x height bytes
    // could read past the end.
    for (std::uint32_t y = 0; y < image->height; ++y)
        std::memcpy(image->rgba.data() + y * row, pixels + size_t(y) * size_t(stride), row);
    return image;
}

ObjectPtr<GdkPixbuf> pixbuf_from_image(const Image& image) {
    // g_bytes_new copies the pixels, and the pixbuf takes its own reference to those bytes. It
    // therefore stays valid after both `bytes` and the image are gone.
    kavel::glib::BytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
    return ObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, int(image.width),
                                                          int(image.height), int(image.width * 4)));
}

namespace {

// Wide enough for any screen, small enough that width x height x 4 cannot overflow.
constexpr std::uint64_t kMaxSide = 1 << 16;

// Takes a decoded pixbuf (or the error that came instead) into the table.
Answer keep_decoded(ResourceTable& resources, ObjectPtr<GdkPixbuf> pixbuf, const kavel::glib::ErrorSlot& error) {
    if (!pixbuf) return kavel::fail(error.message("the image could not be read"));
    KAVEL_TRY(auto image, image_from_pixbuf(pixbuf.get()));
    return Json(resources.add(std::move(image)));
}

Answer new_image(ResourceTable& resources, Invoke& call) {
    KAVEL_TRY(auto rgba, args::required_byte_list(call, "rgba"));
    KAVEL_TRY(auto width, args::required_u64(call, "width"));
    KAVEL_TRY(auto height, args::required_u64(call, "height"));
    // The sides are tested before they are multiplied, so the product stays at or below 65536 x
    // 65536 x 4 = 2^34. A 2 x 3 image needs exactly 24 bytes; 23 or 25 are refused.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || rgba.size() != width * height * 4)
        return kavel::fail("image data of " + std::to_string(rgba.size()) + " bytes does not fit " +
                           std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
    auto image = std::make_shared<Image>();
    image->width = std::uint32_t(width);
    image->height = std::uint32_t(height);
    image->rgba = std::move(rgba);
    return Json(resources.add(image));
}

// Feeds all the bytes to a loader at once; the picture is taken only when both the write and the
// close succeed.
Answer from_bytes(ResourceTable& resources, Invoke& call) {
    KAVEL_TRY(auto bytes, args::required_byte_list(call, "bytes"));
    ObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    kavel::glib::ErrorSlot error;
    bool read = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), error.out());
    // Closing is needed even after a failed write; its own error then adds nothing.
    bool closed = gdk_pixbuf_loader_close(loader.get(), read ? error.out() : nullptr);
    ObjectPtr<GdkPixbuf> pixbuf;
    if (read && closed) {
        // The loader only lends its pixbuf, whereas ObjectPtr releases what it holds, so a
        // reference is added first. With no picture `pixbuf` stays null, which keep_decoded turns
        // into a failure.
        if (GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get())) pixbuf = kavel::glib::new_ref(decoded);
    }
    return keep_decoded(resources, std::move(pixbuf), error);
}

Answer from_path(ResourceTable& resources, Invoke& call) {
    KAVEL_TRY(auto path, args::required_text(call, "path"));
    kavel::glib::ErrorSlot error;
    // Unlike the loader, this call hands over a new reference, so ObjectPtr takes it as it is.
    ObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
    return keep_decoded(resources, std::move(pixbuf), error);
}

// A query of the image that "rid" names.
template <class F>
Command on_image(const std::shared_ptr<ResourceTable>& resources, F fn) {
    // The command holds a share of the table, and `image` a share of the picture, so both last
    // until `fn` has answered.
    return [resources, fn](Invoke& call, AppHandle&) -> Answer {
        KAVEL_TRY(auto rid, args::required_u64(call, "rid"));
        KAVEL_TRY(auto image, resources->get<Image>(rid, "an image"));
        return fn(*image);
    };
}

}  // namespace

std::unique_ptr<Plugin> make_image_plugin(const std::shared_ptr<ResourceTable>& resources) {
    std::map<std::string, Command, std::less<>> commands{
        {"new", [resources](Invoke& call, AppHandle&) { return new_image(*resources, call); }},
        {"from_bytes", [resources](Invoke& call, AppHandle&) { return from_bytes(*resources, call); }},
        {"from_path", [resources](Invoke& call, AppHandle&) { return from_path(*resources, call); }},
        {"rgba", on_image(resources, [](const Image& image) -> Answer { return Json(image.rgba); })},
        {"size", on_image(resources,
                          [](const Image& image) -> Answer {
                              return Json{{"width", image.width}, {"height", image.height}};
                          })},
    };
    return std::make_unique<CommandPlugin>("image", std::move(commands));
}

}  // namespace veneer::detail
