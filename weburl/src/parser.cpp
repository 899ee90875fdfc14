// The basic URL parser without a base URL. The input is split once into
// scheme, hierarchical part, query and fragment (the first '#' always starts
// the fragment and the first '?' before it the query), and each part is
// written straight into the Url's one buffer while the offsets are noted.
#include <cstring>
#include <string>
#include <string_view>

#include <weburl/url.h>

#include "host.h"
#include "percent_encode.h"
#include "scheme.h"
#include "step.h"

namespace weburl {
namespace detail {
namespace {

bool is_scheme_char(char c) {
    return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

bool is_slash(char c, bool special) { return c == '/' || (special && c == '\\'); }

// A plain loop: find_first_of would call memchr once per character.
size_t find_slash(std::string_view s, size_t from, bool special) {
    for (size_t i = from; i < s.size(); ++i) {
        if (is_slash(s[i], special)) return i;
    }
    return std::string_view::npos;
}

inline bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_dot2e(std::string_view s) {  // "%2e", either case
    return s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] | 0x20) == 'e';
}

bool is_single_dot(std::string_view s) { return s == "." || is_dot2e(s); }

bool is_double_dot(std::string_view s) {
    switch (s.size()) {
        case 2:
            return s == "..";
        case 4:
            return (s[0] == '.' && is_dot2e(s.substr(1))) || (s[3] == '.' && is_dot2e(s.substr(0, 3)));
        case 6:
            return is_dot2e(s.substr(0, 3)) && is_dot2e(s.substr(3));
        default:
            return false;
    }
}

// Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
std::string_view clean_input(std::string_view input, std::string& storage) {
    size_t begin = 0, end = input.size();
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
    input = input.substr(begin, end - begin);
    if (!std::memchr(input.data(), '\t', input.size()) && !std::memchr(input.data(), '\n', input.size()) &&
        !std::memchr(input.data(), '\r', input.size())) {
        return input;
    }
    storage.reserve(input.size());
    for (char c : input) {
        if (!is_tab_or_newline(c)) storage += c;
    }
    return storage;
}

}  // namespace

class Parser {
public:
    explicit Parser(std::string_view input) : in_(input) {}

    kavel::Result<Url, ParseError> run() {
        Step step = parse();
        if (step.failed()) return kavel::Err<ParseError>{ParseError{step.why()}};
        if (out_.size() >= Url::npos) return kavel::Err<ParseError>{ParseError{"address too long"}};
        return std::move(url_);
    }

private:
    Step parse() {
        // Offsets are 32-bit; the final size is checked again in run().
        if (in_.size() >= (size_t(1) << 30)) return Step::fail("address too long");
        out_.reserve(in_.size() + 16);
        if (in_.empty() || !is_ascii_alpha(in_[0])) return Step::fail("missing scheme");
        size_t colon = 1;
        while (colon < in_.size() && is_scheme_char(in_[colon])) ++colon;
        if (colon == in_.size() || in_[colon] != ':') return Step::fail("missing scheme");
        out_.append(in_.data(), colon);
        for (char& c : out_) c = ascii_lower(c);
        scheme_ = classify_scheme(out_);
        special_ = is_special(scheme_);
        url_.scheme_end_ = uint32_t(colon);
        out_ += ':';
        mark_components_at_end();

        std::string_view rest = in_.substr(colon + 1);
        const size_t hash = rest.find('#');
        const std::string_view before_hash = rest.substr(0, hash);
        const size_t question = before_hash.find('?');
        const std::string_view hier = before_hash.substr(0, question);
        const bool has_query = question != std::string_view::npos;
        const bool has_fragment = hash != std::string_view::npos;

        Step step = scheme_ == Scheme::file ? file_hier(hier)
                    : special_              ? special_hier(hier)
                                            : other_hier(hier, has_query || has_fragment);
        if (step.failed()) return step;

        // A hostless path that starts with an empty segment would read back
        // as a host; "/." keeps it a path.
        if (!url_.has_host_ && !opaque_path_ && segments_ > 1 && out_[url_.path_begin_ + 1] == '/') {
            out_.insert(url_.path_begin_, "/.");
            url_.path_begin_ += 2;
        }
        if (has_query) {
            url_.query_begin_ = uint32_t(out_.size());
            out_ += '?';
            append_percent_encoded(out_, before_hash.substr(question + 1),
                                   special_ ? EncodeSet::special_query : EncodeSet::query);
        }
        if (has_fragment) {
            url_.hash_begin_ = uint32_t(out_.size());
            out_ += '#';
            append_percent_encoded(out_, rest.substr(hash + 1), EncodeSet::fragment);
        }
        return Step::ok();
    }

    // Credentials, host, port and path all start out empty here.
    void mark_components_at_end() {
        const auto at = uint32_t(out_.size());
        url_.username_begin_ = url_.username_end_ = at;
        url_.password_begin_ = url_.password_end_ = at;
        url_.host_begin_ = url_.host_end_ = url_.port_end_ = at;
        url_.path_begin_ = at;
    }

    // http, https, ws, wss, ftp: any run of slashes, then the authority.
    Step special_hier(std::string_view hier) {
        size_t k = 0;
        while (k < hier.size() && is_slash(hier[k], true)) ++k;
        hier.remove_prefix(k);
        const size_t end = find_slash(hier, 0, true);
        Step step = authority(hier.substr(0, end));
        if (step.failed()) return step;
        url_.path_begin_ = uint32_t(out_.size());
        path(end == std::string_view::npos ? std::string_view() : hier.substr(end + 1));
        return Step::ok();
    }

    // Non-special schemes: "//" authority, a hostless path, or an opaque path.
    Step other_hier(std::string_view hier, bool followed) {
        if (hier.substr(0, 2) == "//") {
            hier.remove_prefix(2);
            const size_t end = hier.find('/');
            Step step = authority(hier.substr(0, end));
            if (step.failed()) return step;
            url_.path_begin_ = uint32_t(out_.size());
            if (end != std::string_view::npos) path(hier.substr(end + 1));
            return Step::ok();
        }
        if (!hier.empty() && hier.front() == '/') {
            path(hier.substr(1));
            return Step::ok();
        }
        opaque_path_ = true;
        // A space right before the query or fragment is encoded so that it
        // survives as the path's last character.
        if (!hier.empty() && hier.back() == ' ' && followed) {
            append_percent_encoded(out_, hier.substr(0, hier.size() - 1), EncodeSet::c0_control);
            out_ += "%20";
        } else {
            append_percent_encoded(out_, hier, EncodeSet::c0_control);
        }
        return Step::ok();
    }

    // file: always has a host, empty unless "//host" names one other than
    // localhost; "//C:/" is a drive letter, not a host.
    Step file_hier(std::string_view hier) {
        out_ += "//";
        mark_components_at_end();
        url_.has_host_ = true;
        if (hier.empty() || !is_slash(hier[0], true)) {
            path(hier);
            return Step::ok();
        }
        if (hier.size() < 2 || !is_slash(hier[1], true)) {
            path(hier.substr(1));
            return Step::ok();
        }
        hier.remove_prefix(2);
        const size_t end = find_slash(hier, 0, true);
        const std::string_view host = hier.substr(0, end);
        if (is_windows_drive_letter(host)) {
            path(hier);
            return Step::ok();
        }
        if (!host.empty()) {
            Step step = append_host(out_, host, true);
            if (step.failed()) return step;
            if (std::string_view(out_).substr(url_.host_begin_) == "localhost") {
                out_.resize(url_.host_begin_);
            }
        }
        url_.host_end_ = url_.port_end_ = url_.path_begin_ = uint32_t(out_.size());
        path(end == std::string_view::npos ? std::string_view() : hier.substr(end + 1));
        return Step::ok();
    }

    // "//" has been seen; `text` runs up to the path, query or fragment.
    Step authority(std::string_view text) {
        out_ += "//";
        mark_components_at_end();
        std::string_view host_port = text;
        const size_t at = text.rfind('@');
        if (at != std::string_view::npos) {
            // Every '@' but the last belongs to the credentials (encoded as %40).
            const std::string_view credentials = text.substr(0, at);
            host_port = text.substr(at + 1);
            const size_t colon = credentials.find(':');
            append_percent_encoded(out_, credentials.substr(0, colon), EncodeSet::userinfo);
            url_.username_end_ = url_.password_begin_ = url_.password_end_ = uint32_t(out_.size());
            if (colon != std::string_view::npos && colon + 1 < credentials.size()) {
                out_ += ':';
                url_.password_begin_ = uint32_t(out_.size());
                append_percent_encoded(out_, credentials.substr(colon + 1), EncodeSet::userinfo);
                url_.password_end_ = uint32_t(out_.size());
            }
            if (out_.size() > url_.username_begin_) out_ += '@';
            if (host_port.empty()) return Step::fail("missing host");
        }

        size_t colon = std::string_view::npos;
        bool in_brackets = false;
        for (size_t i = 0; i < host_port.size(); ++i) {
            const char c = host_port[i];
            if (c == '[') in_brackets = true;
            if (c == ']') in_brackets = false;
            if (c == ':' && !in_brackets) {
                colon = i;
                break;
            }
        }
        const std::string_view host = host_port.substr(0, colon);
        if (host.empty() && (special_ || colon != std::string_view::npos)) {
            return Step::fail("missing host");
        }
        url_.has_host_ = true;
        url_.host_begin_ = uint32_t(out_.size());
        if (!host.empty()) {
            Step step = append_host(out_, host, special_);
            if (step.failed()) return step;
        }
        url_.host_end_ = uint32_t(out_.size());
        if (colon != std::string_view::npos) {
            Step step = port(host_port.substr(colon + 1));
            if (step.failed()) return step;
        }
        url_.port_end_ = uint32_t(out_.size());
        return Step::ok();
    }

    Step port(std::string_view digits) {
        uint32_t value = 0;
        for (char c : digits) {
            if (!is_ascii_digit(c)) return Step::fail("invalid port");
            value = value * 10 + uint32_t(c - '0');
            if (value > 65535) return Step::fail("invalid port");
        }
        if (digits.empty() || default_port(scheme_) == value) return Step::ok();
        out_ += ':';
        out_ += std::to_string(value);
        url_.port_ = uint16_t(value);
        return Step::ok();
    }

    // The segments of a hierarchical path, after its leading slash: dot
    // segments resolved, file drive letters normalised, the rest encoded.
    // One pass finds each segment's end and whether it needs encoding.
    void path(std::string_view text) {
        size_t begin = 0;
        bool encode = false;
        for (size_t i = 0;; ++i) {
            const bool last = i == text.size();
            if (!last && !is_slash(text[i], special_)) {
                encode |= needs_encoding(EncodeSet::path, text[i]);
                continue;
            }
            path_segment(text.substr(begin, i - begin), encode, last);
            if (last) break;
            begin = i + 1;
            encode = false;
        }
    }

    // `last`: the segment ends the path rather than a slash.
    void path_segment(std::string_view segment, bool encode, bool last) {
        if (!segment.empty() && segment.size() <= 6 && (segment[0] == '.' || segment[0] == '%')) {
            if (is_double_dot(segment)) {
                shorten_path();
                if (last) append_empty_segment();
                return;
            }
            if (is_single_dot(segment)) {
                if (last) append_empty_segment();
                return;
            }
        }
        out_ += '/';
        if (scheme_ == Scheme::file && segments_ == 0 && is_windows_drive_letter(segment)) {
            out_ += segment[0];
            out_ += ':';
        } else if (encode) {
            append_percent_encoded(out_, segment, EncodeSet::path);
        } else {
            out_.append(segment);
        }
        ++segments_;
    }

    void append_empty_segment() {
        out_ += '/';
        ++segments_;
    }

    // "..": drops the last segment, except a file path's drive letter.
    void shorten_path() {
        if (segments_ == 0) return;
        if (scheme_ == Scheme::file && segments_ == 1 && out_.size() - url_.path_begin_ == 3 &&
            is_ascii_alpha(out_[url_.path_begin_ + 1]) && out_[url_.path_begin_ + 2] == ':') {
            return;
        }
        out_.resize(out_.rfind('/'));
        --segments_;
    }

    std::string_view in_;
    Url url_;
    std::string& out_ = url_.href_;
    Scheme scheme_ = Scheme::other;
    bool special_ = false;
    bool opaque_path_ = false;
    size_t segments_ = 0;
};

}  // namespace detail

kavel::Result<Url, ParseError> parse(std::string_view input) {
    std::string storage;
    return detail::Parser(detail::clean_input(input, storage)).run();
}

}  // namespace weburl
