#include <weburl/label_glob.h>

namespace weburl {

// "*" is the only wildcard, so a byte-wise match with backtracking to the last
// star is exact: a literal byte of a UTF-8 pattern never lines up with the
// middle of a character in the label, since lead and continuation bytes differ.
bool label_glob_matches(std::string_view pattern, std::string_view label) {
    std::size_t p = 0, l = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (l < label.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = l;
        } else if (p < pattern.size() && pattern[p] == label[l]) {
            ++p;
            ++l;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            l = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace weburl
