// "plugin:image|...": images made from raw pixels, from encoded bytes (any
// format GdkPixbuf reads: PNG, JPEG, ...) or from a file, and read back.
#include <cstring>

#include "core_plugins.h"
#include "image.h"
#include "plugin_support.h"

namespace veneer::detail {

kavel::Result<std::shared_ptr<Image>> image_from_pixbuf(GdkPixbuf* pixbuf) {
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
        return kavel::fail("unsupported pixel format");
    GdkPixbuf* with_alpha = gdk_pixbuf_get_has_alpha(pixbuf) ? GDK_PIXBUF(g_object_ref(pixbuf))
                                                             : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    auto image = std::make_shared<Image>();
    image->width = std::uint32_t(gdk_pixbuf_get_width(with_alpha));
    image->height = std::uint32_t(gdk_pixbuf_get_height(with_alpha));
    size_t row = size_t(image->width) * 4;
    int stride = gdk_pixbuf_get_rowstride(with_alpha);
    const guint8* pixels = gdk_pixbuf_read_pixels(with_alpha);
    image->rgba.resize(row * image->height);
    for (std::uint32_t y = 0; y < image->height; ++y)
        std::memcpy(image->rgba.data() + y * row, pixels + size_t(y) * size_t(stride), row);
    g_object_unref(with_alpha);
    return image;
}

GdkPixbuf* pixbuf_from_image(const Image& image) {
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, int(image.width),
                                                  int(image.height), int(image.width * 4));
    g_bytes_unref(bytes);
    return pixbuf;
}

namespace {

// Wide enough for any screen, small enough that width x height x 4 cannot overflow.
constexpr std::uint64_t kMaxSide = 1 << 16;

// Takes a decoded pixbuf (or the error that came instead) into the table.
Answer keep_decoded(ResourceTable& resources, GdkPixbuf* pixbuf, GError* error) {
    if (!pixbuf) {
        std::string text = error ? error->message : "the image could not be read";
        g_clear_error(&error);
        return kavel::fail(text);
    }
    auto image = image_from_pixbuf(pixbuf);
    g_object_unref(pixbuf);
    if (!image) return kavel::fail(image.error());
    return Json(resources.add(*image));
}

Answer new_image(ResourceTable& resources, Invoke& call) {
    auto rgba = required_byte_list(call, "rgba");
    if (!rgba) return kavel::fail(rgba.error());
    auto width = required_u64(call, "width");
    if (!width) return kavel::fail(width.error());
    auto height = required_u64(call, "height");
    if (!height) return kavel::fail(height.error());
    if (*width == 0 || *height == 0 || *width > kMaxSide || *height > kMaxSide ||
        rgba->size() != *width * *height * 4)
        return kavel::fail("image data of " + std::to_string(rgba->size()) + " bytes does not fit " +
                           std::to_string(*width) + " x " + std::to_string(*height) + " RGBA pixels");
    auto image = std::make_shared<Image>();
    image->width = std::uint32_t(*width);
    image->height = std::uint32_t(*height);
    image->rgba = std::move(rgba).value();
    return Json(resources.add(image));
}

Answer from_bytes(ResourceTable& resources, Invoke& call) {
    auto bytes = required_byte_list(call, "bytes");
    if (!bytes) return kavel::fail(bytes.error());
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool read = gdk_pixbuf_loader_write(loader, bytes->data(), bytes->size(), &error);
    // Closing is needed even after a failed write; its own error then adds nothing.
    bool closed = gdk_pixbuf_loader_close(loader, read ? &error : nullptr);
    GdkPixbuf* pixbuf = nullptr;
    if (read && closed) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf) g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return keep_decoded(resources, pixbuf, error);
}

Answer from_path(ResourceTable& resources, Invoke& call) {
    auto path = args::required_text(call, "path");
    if (!path) return kavel::fail(path.error());
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path->c_str(), &error);
    return keep_decoded(resources, pixbuf, error);
}

// A query of the image that "rid" names.
template <class F>
Command on_image(std::shared_ptr<ResourceTable> resources, F fn) {
    return [resources, fn](Invoke& call, AppHandle&) -> Answer {
        auto rid = required_u64(call, "rid");
        if (!rid) return kavel::fail(rid.error());
        auto image = resources->get<Image>(*rid, "an image");
        if (!image) return kavel::fail(image.error());
        return fn(**image);
    };
}

}  // namespace

std::unique_ptr<Plugin> make_image_plugin(std::shared_ptr<ResourceTable> resources) {
    std::map<std::string, Command, std::less<>> commands{
        {"new", [resources](Invoke& call, AppHandle&) { return new_image(*resources, call); }},
        {"from_bytes", [resources](Invoke& call, AppHandle&) { return from_bytes(*resources, call); }},
        {"from_path", [resources](Invoke& call, AppHandle&) { return from_path(*resources, call); }},
        {"rgba", on_image(resources, [](const Image& image) -> Answer { return Json(image.rgba); })},
        {"size", on_image(resources, [](const Image& image) -> Answer {
             return Json{{"width", image.width}, {"height", image.height}};
         })},
    };
    return std::make_unique<CommandPlugin>("image", std::move(commands));
}

}  // namespace veneer::detail
