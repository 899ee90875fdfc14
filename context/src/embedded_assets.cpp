#include <context/app_context.h>

#include <array>
#include <memory>

#include <brotli/decode.h>

#include "embedded_page.h"

namespace kavel::context {

namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// The whole of a Brotli stream, or none when it is damaged or cut short.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stored) {
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 4096> chunk;
    const std::uint8_t* next_in = stored.data();
    std::size_t available_in = stored.size();
    for (;;) {
        std::uint8_t* next_out = chunk.data();
        std::size_t available_out = chunk.size();
        BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.insert(out.end(), chunk.data(), next_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return available_in == 0 ? std::optional(std::move(out)) : std::nullopt;
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view path) const {
    for (const EmbeddedAsset& asset : assets_)
        if (asset.path == path) return decompress(asset.stored);
    return std::nullopt;
}

EmbeddedAssets embedded_assets() {
    // An exact-match table of one entry; the bytes stay where the build put them.
    static const std::array<EmbeddedAsset, 1> assets = {
        EmbeddedAsset{"/index.html", detail::compressed_index_page()},
    };
    return EmbeddedAssets(assets);
}

}  // namespace kavel::context
