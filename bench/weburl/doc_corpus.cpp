/*
 * Collects the file paths first, sorts them, then reads each file whole and searches it for "://",
 * widening a hit to the left for the scheme and to the right for the rest. One set of seen
 * addresses is carried through all the files, so a repeat is dropped wherever it turns up, while a
 * vector keeps the order. Addresses are taken as written and not checked for being valid.
 */
#include "doc_corpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

bool is_scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// Where an address written in prose, Markdown or HTML ends: at white space,
// quotes, brackets and the other characters that text puts around links.
bool ends_address(char c) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, inside the address; as signed chars
    // they would be negative and end it.
    if (static_cast<unsigned char>(c) <= 0x20) return true;
    switch (c) {
        case '"':
        case '\'':
        case '<':
        case '>':
        case '(':
        case ')':
        case '[':
        case ']':
        case '{':
        case '}':
        case '`':
        case '\\':
        case '^':
        case '|':
        case 0x7F: return true;
        default: return false;
    }
}

bool is_wanted_scheme(std::string_view scheme) {
    std::string lower(scheme);
    for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
    return lower == "http" || lower == "https" || lower == "ws" || lower == "wss" || lower == "ftp" || lower == "file";
}

void scan(std::string_view text, std::unordered_set<std::string>& seen, std::vector<std::string>& found) {
    for (size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 3)) {
        size_t begin = at;
        while (begin > 0 && is_scheme_char(text[begin - 1])) --begin;
        // The whole run of scheme characters is compared, so "git+https" is skipped rather than
        // cut down to https.
        if (!is_wanted_scheme(text.substr(begin, at - begin))) continue;
        size_t end = at + 3;
        while (end < text.size() && !ends_address(text[end])) ++end;
        // A sentence's full stop or comma after a link is not part of it.
        while (end > at + 3 && std::string_view(".,;:!?*").find(text[end - 1]) != std::string_view::npos) --end;
        if (end == at + 3) continue;
        std::string address(text.substr(begin, end - begin));
        // The set takes a copy, so the string can still be moved into found.
        if (seen.insert(address).second) found.push_back(std::move(address));
    }
}

}  // namespace

std::vector<std::string> find_doc_addresses(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    // A folder that cannot be opened gives an empty result, not an exception.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && !it->is_symlink(error) && it->path().extension() != ".gz") {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());

    std::unordered_set<std::string> seen;
    std::vector<std::string> found;
    for (const auto& path : files) {
        std::ifstream file(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        scan(text, seen, found);
    }
    return found;
}
