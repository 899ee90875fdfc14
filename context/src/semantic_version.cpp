#include <context/semantic_version.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <tuple>

namespace kavel::context {

namespace {

// One numeric identifier: digits only, no leading zero unless it is "0".
kavel::Result<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text.front() == '0'))
        return kavel::fail("bad version number '" + std::string(text) + "'");
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return kavel::fail("bad version number '" + std::string(text) + "'");
    return value;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty.
bool valid_identifiers(std::string_view text) {
    if (text.empty()) return false;
    bool previous_dot = true;
    for (char c : text) {
        if (c == '.') {
            if (previous_dot) return false;
            previous_dot = true;
            continue;
        }
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok) return false;
        previous_dot = false;
    }
    return !previous_dot;
}

bool is_number(std::string_view identifier) {
    return identifier.find_first_not_of("0123456789") == std::string_view::npos;
}

// A pre-release identifier against another.
std::strong_ordering identifier_order(std::string_view a, std::string_view b) {
    bool a_number = is_number(a), b_number = is_number(b);
    if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
    if (a_number) {
        // Any length of digits: the longer number is the larger one, leading
        // zeros (which the parser lets by in this part) aside.
        a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
        b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
        if (auto by_length = a.size() <=> b.size(); by_length != 0) return by_length;
    }
    return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering precedence(const SemanticVersion& a, const SemanticVersion& b) {
    if (auto core = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); core != 0) return core;
    if (a.pre_release.empty() || b.pre_release.empty()) return a.pre_release.empty() <=> b.pre_release.empty();
    std::string_view left = a.pre_release, right = b.pre_release;
    while (!left.empty() && !right.empty()) {
        auto left_dot = left.find('.'), right_dot = right.find('.');
        if (auto order = identifier_order(left.substr(0, left_dot), right.substr(0, right_dot)); order != 0)
            return order;
        left = left_dot == std::string_view::npos ? std::string_view{} : left.substr(left_dot + 1);
        right = right_dot == std::string_view::npos ? std::string_view{} : right.substr(right_dot + 1);
    }
    return !left.empty() <=> !right.empty();
}

kavel::Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    std::string_view core = text;
    if (auto plus = core.find('+'); plus != std::string_view::npos) {
        version.build = std::string(core.substr(plus + 1));
        if (!valid_identifiers(version.build)) return kavel::fail("bad build part in '" + std::string(text) + "'");
        core = core.substr(0, plus);
    }
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(core.substr(dash + 1));
        if (!valid_identifiers(version.pre_release))
            return kavel::fail("bad pre-release part in '" + std::string(text) + "'");
        core = core.substr(0, dash);
    }

    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto dot = core.find('.');
        bool last = i == 2;
        if (last != (dot == std::string_view::npos))
            return kavel::fail("not major.minor.patch: '" + std::string(text) + "'");
        KAVEL_TRY(*fields[i], parse_number(core.substr(0, dot)));
        core = last ? std::string_view{} : core.substr(dot + 1);
    }
    return version;
}

}  // namespace kavel::context
