#include <weburl/label_glob.h>

#include <fnmatch.h>

#include <string>

namespace weburl {

bool label_glob_matches(std::string_view pattern, std::string_view label) {
    // fnmatch gives '?', '[' and '\' meanings of their own; quoting every
    // ASCII character but '*' leaves "*" as the only wildcard. Bytes of
    // multibyte characters stay unquoted so that the pattern stays valid
    // text in a UTF-8 locale.
    std::string quoted;
    quoted.reserve(pattern.size() * 2);
    for (char c : pattern) {
        if (c == '\0') return false;  // fnmatch takes C strings; no label of ours holds a NUL
        if (c != '*' && static_cast<unsigned char>(c) < 0x80) quoted += '\\';
        quoted += c;
    }
    if (label.find('\0') != std::string_view::npos) return false;
    return fnmatch(quoted.c_str(), std::string(label).c_str(), 0) == 0;
}

}  // namespace weburl
