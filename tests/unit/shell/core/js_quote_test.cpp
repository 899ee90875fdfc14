#include <cctype>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include "core/js_quote.h"

namespace kavel::shell {
namespace {

TEST(QuoteJsString, EscapesByTheRule) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain text 'single'", R"("plain text 'single'")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\t\r\n", R"("\t\r\n")"},
        {std::string("\0x", 2), R"("\0x")"},
        // clang-format off
        {std::string("\0" "7", 2), R"("\u{0}7")"},  // "\07" would be an octal escape
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"\xC2\x85", R"("\u{85}")"},                                    // NEL, a control
        {"a\xC2\xA0" "b\xE3\x80\x80", R"("a\u{a0}b\u{3000}")"},       // separators other than the space
        {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u{2028}\u{2029}")"},         // line and paragraph separators
        {"\xE2\x80\x8B\xE2\x80\x8F\xEF\xBB\xBF", R"("\u{200b}\u{200f}\u{feff}")"},  // format
        {"\xEE\x80\x80", R"("\u{e000}")"},                              // private use
        {"\xF0\xB0\x80\x80x", "\"\xF0\xB0\x80\x80x\""},                 // assigned (CJK Ext. G) stands
        {"\xF3\xA0\x80\x80", R"("\u{e0000}")"},                         // unassigned
        {"e\xCC\x81", R"("e\u{301}")"},                                 // combining acute
        {"ونتارو", "\"ونتارو\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},                   // emoji stands
        {"a\xFF" "b", R"("a\u{fffd}b")"},                               // not UTF-8
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(quote_js_string(c.text), c.quoted) << c.quoted;
}

// encodeURIComponent's form of a UTF-8 text, so that NULs survive the trip
// out of the engine.
std::string uri_component(const std::string& text) {
    static const std::string kKept = "-_.!~*'()";
    std::string out;
    for (unsigned char c : text) {
        if ((std::isalnum(c) && c < 0x80) || kKept.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// The literal must read back to the text in a real JavaScript engine, in
// strict mode too.
std::string read_back(const std::string& literal) {
    std::unique_ptr<JSCContext, decltype(&g_object_unref)> context(jsc_context_new(), g_object_unref);
    std::string source = "'use strict'; encodeURIComponent(" + literal + ")";
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> value(
        jsc_context_evaluate(context.get(), source.c_str(), static_cast<gssize>(source.size())), g_object_unref);
    if (JSCException* exception = jsc_context_get_exception(context.get()))
        return std::string("exception: ") + jsc_exception_get_message(exception);
    std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value.get()), g_free);
    return text.get();
}

TEST(QuoteJsString, ReadsBackInJavaScript) {
    const std::string texts[] = {
        "https://app.kavel.localhost/p?q=\"x\"&r=\\y#</script>",
        "\t\r\n\x01\x1f\x7f\xC2\x85",
        // clang-format off
        std::string("\0" "1" "\0", 3),
        // clang-format on
        "\xE2\x80\xA8 \xE2\x80\xA9 \xC2\xA0 \xE2\x80\x8B \xEE\x80\x80 e\xCC\x81",
        "ونتارو \xF0\x9F\x98\x80 '",
        "\xF0\x9F\x87\xAE\xF0\x9F\x87\xB7",
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(read_back(quote_js_string(text)), uri_component(text)) << quote_js_string(text);
    }
}

}  // namespace
}  // namespace kavel::shell
