// The scans that find where the parts of an address lie, sixteen bytes at a
// time. Every text they read must lie in the reader's buffer.
#pragma once

#include <cstddef>
#include <string_view>

#include "byte_block.h"

namespace weburl::detail {

// Whether an input may hold tabs or newlines, which must go before it is
// parsed (any byte from '\t' to '\r' counts), and where its query and
// fragment start: the first '#', and the first '?' before it (npos when
// absent). The places are those of an input without tabs and newlines.
struct InputScan {
    bool tab_or_newline;
    size_t question;
    size_t hash;
};
InputScan scan_input(const byte_block::Reader& reader, std::string_view text);

// Offsets into the text after "//", npos when absent.
struct AuthorityParts {
    size_t end;    // the slash that ends the authority and starts the path
    size_t at;     // the last '@': every '@' before it belongs to the credentials
    size_t colon;  // the port's ':', the first after `at` outside brackets
};
// `special`: a '\' ends the authority too.
AuthorityParts split_authority(const byte_block::Reader& reader, std::string_view text, bool special);

// The same two scans byte by byte, for the parser with its fast steps off.
InputScan scan_input_by_byte(std::string_view text);
AuthorityParts split_authority_by_byte(std::string_view text, bool special);

// Whether a path after its leading slash is written exactly as it stands:
// nothing to encode, no '\' to write as '/' (`special`), no segment that may
// be a dot segment ('.' or '%' first).
bool is_plain_path(const byte_block::Reader& reader, std::string_view text, bool special);

}  // namespace weburl::detail
