// An image resource: raw RGBA pixels, 8 bits a channel, not premultiplied,
// rows from the top. Images never change once made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <kavel/glib_ptr.h>
#include <kavel/result.h>

#include "plugins/resource_table.h"

namespace veneer::detail {

struct Image final : Resource {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// The pixels of a decoded picture, with an opaque alpha channel added when
// it has none.
kavel::Result<std::shared_ptr<Image>> image_from_pixbuf(GdkPixbuf* pixbuf);
// A new pixbuf holding a copy of the pixels.
kavel::glib::ObjectPtr<GdkPixbuf> pixbuf_from_image(const Image& image);

}  // namespace veneer::detail
