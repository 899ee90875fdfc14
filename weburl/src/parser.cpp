// The basic URL parser without a base URL. The input is split once into
// scheme, hierarchical part, query and fragment (the first '#' always starts
// the fragment and the first '?' before it the query), and each part is
// written into the Url's one buffer (through Output, which copies the parts
// that stand as they are in the input at once) while the offsets are noted.
// The fast steps for plain authorities and paths each fall back to the full
// steps.
#include <array>
#include <string>
#include <string_view>

#include <weburl/url.h>

#include "parser.h"

#include "byte_block.h"
#include "host.h"
#include "output.h"
#include "percent_encode.h"
#include "scan.h"
#include "scheme.h"
#include "step.h"

namespace weburl {
namespace detail {
namespace {

constexpr size_t npos = std::string_view::npos;

constexpr std::array<bool, 256> make_scheme_chars() {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                       c == '-' || c == '.';
    }
    return t;
}

inline constexpr std::array<bool, 256> scheme_chars = make_scheme_chars();

bool is_scheme_char(char c) { return scheme_chars[static_cast<unsigned char>(c)]; }

bool is_slash(char c, bool special) { return c == '/' || (special && c == '\\'); }

// A plain loop: find_first_of would call memchr once per character.
size_t find_slash(std::string_view s, size_t from, bool special) {
    for (size_t i = from; i < s.size(); ++i) {
        if (is_slash(s[i], special)) return i;
    }
    return npos;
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
        case 2: return s == "..";
        case 4: return (s[0] == '.' && is_dot2e(s.substr(1))) || (s[3] == '.' && is_dot2e(s.substr(0, 3)));
        case 6: return is_dot2e(s.substr(0, 3)) && is_dot2e(s.substr(3));
        default: return false;
    }
}

// Leading and trailing C0 controls and spaces go.
std::string_view trim(std::string_view input) {
    size_t begin = 0, end = input.size();
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
    return input.substr(begin, end - begin);
}

}  // namespace

class Parser {
public:
    static kavel::Result<Url, ParseError> parse(std::string_view input, FastSteps fast_steps) {
        // The address is written straight into the result, which is then
        // returned without a move.
        kavel::Result<Url, ParseError> result{Url()};
        const Step step = Parser(input, fast_steps, *result).parse();
        if (step.failed()) {
            result = kavel::Err<ParseError>{ParseError{step.why()}};
        } else if (result->href_.size() >= Url::npos) {
            result = kavel::Err<ParseError>{ParseError{"address too long"}};
        }
        return result;
    }

private:
    Parser(std::string_view input, FastSteps fast_steps, Url& url)
        : in_(input), fast_(fast_steps == FastSteps::on), url_(url) {}

    Step parse() {
        // Offsets are 32-bit; the final size is checked again at the end.
        if (in_.size() >= (size_t(1) << 30)) return Step::fail("address too long");
        InputScan scan = scan_input();
        if (scan.tab_or_newline) {
            // Tabs and newlines anywhere go.
            for (char c : in_) {
                if (!is_tab_or_newline(c)) without_tabs_ += c;
            }
            in_ = without_tabs_;
            reader_ = byte_block::Reader(in_);
            out_.read_from(in_);
            scan = scan_input();
        }
        out_.text().reserve(in_.size() + 16);
        if (in_.empty() || !is_ascii_alpha(in_[0])) return Step::fail("missing scheme");
        size_t colon = 1;
        while (colon < in_.size() && is_scheme_char(in_[colon])) ++colon;
        if (colon == in_.size() || in_[colon] != ':') return Step::fail("missing scheme");
        // Of the scheme's characters only the letters lack the 0x20 bit, so
        // setting it lower-cases the scheme.
        bool upper_case = false;
        for (size_t i = 0; i < colon; ++i) upper_case |= (in_[i] & 0x20) == 0;
        if (upper_case) {
            std::string& text = out_.text();
            text.append(in_.data(), colon + 1);
            for (size_t i = 0; i < colon; ++i) text[i] = char(text[i] | 0x20);
            scheme_ = classify_scheme(std::string_view(text).substr(0, colon));
        } else {
            out_.append_input(in_.substr(0, colon + 1));
            scheme_ = classify_scheme(in_.substr(0, colon));
        }
        special_ = is_special(scheme_);
        url_.scheme_end_ = uint32_t(colon);
        mark_components_at_end();

        // A '?' or '#' before the colon would have ended the scheme.
        std::string_view rest = in_.substr(colon + 1);
        const size_t question = scan.question == npos ? npos : scan.question - (colon + 1);
        const size_t hash = scan.hash == npos ? npos : scan.hash - (colon + 1);
        const std::string_view before_hash = rest.substr(0, hash);
        const std::string_view hier = before_hash.substr(0, question);
        const bool has_query = question != npos;
        const bool has_fragment = hash != npos;

        Step step = scheme_ == Scheme::file ? file_hier(hier)
                    : special_              ? special_hier(hier)
                                            : other_hier(hier, has_query || has_fragment);
        if (step.failed()) return step;

        // A hostless path that starts with an empty segment would read back
        // as a host; "/." keeps it a path.
        if (!url_.has_host_ && !opaque_path_ && std::string_view(out_.text()).substr(url_.path_begin_, 2) == "//") {
            out_.text().insert(url_.path_begin_, "/.");
            url_.path_begin_ += 2;
        }
        if (has_query) {
            url_.query_begin_ = uint32_t(out_.size());
            out_.append('?');
            out_.append_encoded(before_hash.substr(question + 1),
                                special_ ? EncodeSet::special_query : EncodeSet::query);
        }
        if (has_fragment) {
            url_.hash_begin_ = uint32_t(out_.size());
            out_.append('#');
            out_.append_encoded(rest.substr(hash + 1), EncodeSet::fragment);
        }
        out_.text();  // the noted run, copied
        return Step::ok();
    }

    // With the fast steps off, the input is read byte by byte.
    InputScan scan_input() const { return fast_ ? detail::scan_input(reader_, in_) : scan_input_by_byte(in_); }
    AuthorityParts split_authority(std::string_view hier, bool special) const {
        return fast_ ? detail::split_authority(reader_, hier, special) : split_authority_by_byte(hier, special);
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
        // Most authorities are a plain domain, perhaps with a port: the fast
        // step finds their parts in one pass; the rest are split and parsed
        // in full.
        PlainAuthority plain;
        if (fast_ && find_plain_authority(reader_, hier, plain)) {
            return special_authority_and_path(hier, plain.parts, &plain);
        }
        return special_authority_and_path(hier, split_authority(hier, true), nullptr);
    }

    // The parts are passed on by reference: a copy would read them back
    // wider than they were written, which the CPU cannot forward.
    Step special_authority_and_path(std::string_view hier, const AuthorityParts& parts, const PlainAuthority* plain) {
        Step step = authority(hier.substr(0, parts.end), parts, plain);
        if (step.failed()) return step;
        url_.path_begin_ = uint32_t(out_.size());
        path(parts.end == npos ? std::string_view() : hier.substr(parts.end + 1));
        return Step::ok();
    }

    // Non-special schemes: "//" authority, a hostless path, or an opaque path.
    Step other_hier(std::string_view hier, bool followed) {
        if (hier.substr(0, 2) == "//") {
            hier.remove_prefix(2);
            const AuthorityParts parts = split_authority(hier, false);
            Step step = authority(hier.substr(0, parts.end), parts, nullptr);
            if (step.failed()) return step;
            url_.path_begin_ = uint32_t(out_.size());
            if (parts.end != npos) path(hier.substr(parts.end + 1));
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
            out_.append_encoded(hier.substr(0, hier.size() - 1), EncodeSet::c0_control);
            out_.append("%20");
        } else {
            out_.append_encoded(hier, EncodeSet::c0_control);
        }
        return Step::ok();
    }

    // file: always has a host, empty unless "//host" names one other than
    // localhost; "//C:/" is a drive letter, not a host.
    Step file_hier(std::string_view hier) {
        out_.append("//");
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
            Step step = append_host(out_.text(), host, true);
            if (step.failed()) return step;
            if (std::string_view(out_.text()).substr(url_.host_begin_) == "localhost") {
                out_.text().resize(url_.host_begin_);
            }
        }
        url_.host_end_ = url_.port_end_ = url_.path_begin_ = uint32_t(out_.size());
        path(end == npos ? std::string_view() : hier.substr(end + 1));
        return Step::ok();
    }

    // "//" has been seen; `text` runs up to the path, query or fragment and
    // `parts` says where its pieces are. `plain`: the fast step found it.
    Step authority(std::string_view text, const AuthorityParts& parts, const PlainAuthority* plain) {
        out_.append("//");
        mark_components_at_end();
        size_t host_begin = 0;
        if (parts.at != npos) {
            const std::string_view credentials = text.substr(0, parts.at);
            const size_t colon = credentials.find(':');
            out_.append_encoded(credentials.substr(0, colon), EncodeSet::userinfo);
            url_.username_end_ = url_.password_begin_ = url_.password_end_ = uint32_t(out_.size());
            if (colon != npos && colon + 1 < credentials.size()) {
                out_.append(':');
                url_.password_begin_ = uint32_t(out_.size());
                out_.append_encoded(credentials.substr(colon + 1), EncodeSet::userinfo);
                url_.password_end_ = uint32_t(out_.size());
            }
            if (out_.size() > url_.username_begin_) out_.append('@');
            host_begin = parts.at + 1;
            if (host_begin == text.size()) return Step::fail("missing host");
        }

        const size_t host_end = parts.colon == npos ? text.size() : parts.colon;
        const std::string_view host = text.substr(host_begin, host_end - host_begin);
        if (host.empty() && (special_ || parts.colon != npos)) return Step::fail("missing host");
        url_.has_host_ = true;
        url_.host_begin_ = uint32_t(out_.size());
        if (plain != nullptr && !plain->upper_case) {
            out_.append_input(host);  // already as it is serialised
        } else if (plain != nullptr) {
            append_lowered_domain(out_.text(), host);
        } else if (!host.empty()) {
            Step step = append_host(out_.text(), host, special_);
            if (step.failed()) return step;
        }
        url_.host_end_ = uint32_t(out_.size());
        if (parts.colon != npos) {
            Step step = port(text.substr(parts.colon + 1));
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
        out_.append(':');
        out_.append(std::to_string(value));
        url_.port_ = uint16_t(value);
        return Step::ok();
    }

    // A hierarchical path after its leading slash: most are copied as they
    // stand, the rest go segment by segment.
    void path(std::string_view text) {
        if (fast_ && scheme_ != Scheme::file && is_plain_path(reader_, text, special_)) {
            out_.append('/');
            out_.append_input(text);
            return;
        }
        path_by_segment(text);
    }

    // The segments of a hierarchical path, after its leading slash: dot
    // segments resolved, file drive letters normalised, the rest encoded.
    // One pass finds each segment's end and whether it needs encoding.
    void path_by_segment(std::string_view text) {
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
        std::string& out = out_.text();
        out += '/';
        if (scheme_ == Scheme::file && segments_ == 0 && is_windows_drive_letter(segment)) {
            out += segment[0];
            out += ':';
        } else if (encode) {
            append_percent_encoded(out, segment, EncodeSet::path);
        } else {
            out.append(segment);
        }
        ++segments_;
    }

    void append_empty_segment() {
        out_.text() += '/';
        ++segments_;
    }

    // "..": drops the last segment, except a file path's drive letter.
    void shorten_path() {
        if (segments_ == 0) return;
        std::string& out = out_.text();
        if (scheme_ == Scheme::file && segments_ == 1 && out.size() - url_.path_begin_ == 3 &&
            is_ascii_alpha(out[url_.path_begin_ + 1]) && out[url_.path_begin_ + 2] == ':') {
            return;
        }
        out.resize(out.rfind('/'));
        --segments_;
    }

    std::string_view in_;
    std::string without_tabs_;  // the input when it held tabs or newlines
    byte_block::Reader reader_{in_};
    bool fast_;
    Url& url_;
    Output out_{url_.href_, in_, fast_};
    Scheme scheme_ = Scheme::other;
    bool special_ = false;
    bool opaque_path_ = false;
    size_t segments_ = 0;  // written by path_by_segment
};

kavel::Result<Url, ParseError> parse(std::string_view input, FastSteps fast_steps) {
    return Parser::parse(trim(input), fast_steps);
}

}  // namespace detail

kavel::Result<Url, ParseError> parse(std::string_view input) { return detail::parse(input, detail::FastSteps::on); }

}  // namespace weburl
