#include "domain_to_ascii.h"

#include <unicode/uidna.h>

#include <memory>

#include "percent_encode.h"

namespace weburl::detail {
namespace {

struct UidnaClose {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// One shared processor: ICU allows concurrent use of a UIDNA.
const UIDNA* uts46() {
    static const std::unique_ptr<UIDNA, UidnaClose> idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* p = uidna_openUTS46(
            UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
            &status);
        return std::unique_ptr<UIDNA, UidnaClose>(U_SUCCESS(status) ? p : nullptr);
    }();
    return idna.get();
}

// ICU reports these, but browsers do not check hyphens (CheckHyphens=false)
// or DNS lengths (VerifyDnsLength=false).
constexpr uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Plain ASCII without punycode labels only needs lower-casing; this keeps
// ICU out of the common case. Appends the lower-cased text and answers
// true, or answers false with `out` unchanged when IDNA is needed.
bool append_lowered_if_plain(std::string& out, std::string_view domain) {
    const size_t begin = out.size();
    out.resize(begin + domain.size());
    char* to = out.data() + begin;
    bool label_start = true;
    for (size_t i = 0; i < domain.size(); ++i) {
        const char c = domain[i];
        const bool punycode = label_start && (c | 0x20) == 'x' && i + 3 < domain.size() &&
                              (domain[i + 1] | 0x20) == 'n' && domain[i + 2] == '-' && domain[i + 3] == '-';
        if (static_cast<unsigned char>(c) >= 0x80 || punycode) {
            out.resize(begin);
            return false;
        }
        to[i] = ascii_lower(c);
        label_start = c == '.';
    }
    return true;
}

}  // namespace

bool append_domain_to_ascii(std::string& out, std::string_view domain) {
    if (append_lowered_if_plain(out, domain)) return true;
    const UIDNA* idna = uts46();
    if (idna == nullptr || domain.size() > INT32_MAX / 4) return false;
    std::string ascii(domain.size() * 2 + 32, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), int32_t(domain.size()), ascii.data(),
                                                int32_t(ascii.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            ascii.resize(size_t(length));
            continue;
        }
        if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0) return false;
        out.append(ascii.data(), size_t(length));
        return true;
    }
    return false;
}

}  // namespace weburl::detail
