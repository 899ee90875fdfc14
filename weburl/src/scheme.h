// The special schemes, which get hosts, default ports and '\' as a path separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace weburl::detail {

enum class Scheme : uint8_t { other, http, https, ws, wss, ftp, file };

// `name` must already be lower case.
inline Scheme classify_scheme(std::string_view name) {
    // The length leaves at most two names to compare. Case is not folded here, so "HTTP" would
    // come out as `other`.
    switch (name.size()) {
        case 2:
            if (name == "ws") return Scheme::ws;
            break;
        case 3:
            if (name == "wss") return Scheme::wss;
            if (name == "ftp") return Scheme::ftp;
            break;
        case 4:
            if (name == "http") return Scheme::http;
            if (name == "file") return Scheme::file;
            break;
        case 5:
            if (name == "https") return Scheme::https;
            break;
        default: break;
    }
    // An unknown or empty name is not an error: it counts as not special and has no default port.
    return Scheme::other;
}

// `file` is special too, even though it has no default port.
inline bool is_special(Scheme s) { return s != Scheme::other; }

inline std::optional<uint16_t> default_port(Scheme s) {
    switch (s) {
        case Scheme::http:
        case Scheme::ws: return 80;
        case Scheme::https:
        case Scheme::wss: return 443;
        case Scheme::ftp: return 21;
        // Reached by `file` and `other`; callers must handle the empty result.
        default: return std::nullopt;
    }
}

}  // namespace weburl::detail
