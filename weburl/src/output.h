// The serialisation that the parser writes. Most of an address is written
// exactly as it stands in the input, so a piece that continues the input
// where the written text left it is not copied but noted, as one run of the
// input; the run is copied at once when something else must be written, when
// a step needs the text itself, or at the end. Writing the whole of a
// normalised address is then one copy.
#pragma once

#include <string>
#include <string_view>

#include "percent_encode.h"

namespace weburl::detail {

class Output {
public:
    // `defer`: note runs of the input; without it every piece is copied at
    // once, which must give the same text.
    Output(std::string& text, std::string_view input, bool defer)
        : text_(text), input_end_(input.data() + input.size()), defer_(defer) {}

    // The parser reads a copy of its input instead; nothing is written yet.
    void read_from(std::string_view input) { input_end_ = input.data() + input.size(); }

    size_t size() const { return text_.size() + size_t(run_end_ - run_begin_); }

    // A piece of the input, written as it stands.
    void append_input(std::string_view piece) {
        if (!defer_) {
            text_.append(piece);
            return;
        }
        if (piece.data() != run_end_) {
            flush();
            run_begin_ = piece.data();
        }
        run_end_ = piece.data() + piece.size();
    }

    // Bytes that may or may not be the input's next ones.
    void append(std::string_view bytes) {
        if (continues_run(bytes)) {
            run_end_ += bytes.size();
            return;
        }
        flush();
        text_.append(bytes);
    }
    void append(char c) {
        if (run_end_ != nullptr && run_end_ != input_end_ && *run_end_ == c) {
            ++run_end_;
            return;
        }
        flush();
        text_ += c;
    }

    // A piece of the input percent-encoded with `set`: as it stands when it
    // has nothing to encode.
    void append_encoded(std::string_view piece, EncodeSet set) {
        for (const char c : piece) {
            if (needs_encoding(set, c)) {
                append_percent_encoded(text(), piece, set);
                return;
            }
        }
        append_input(piece);
    }

    // The text written so far, for the steps that read or change it.
    std::string& text() {
        flush();
        return text_;
    }

private:
    bool continues_run(std::string_view bytes) const {
        if (run_end_ == nullptr || size_t(input_end_ - run_end_) < bytes.size()) return false;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (run_end_[i] != bytes[i]) return false;
        }
        return true;
    }

    void flush() {
        if (run_begin_ != run_end_) text_.append(run_begin_, size_t(run_end_ - run_begin_));
        run_begin_ = run_end_ = nullptr;
    }

    std::string& text_;
    const char* input_end_;
    bool defer_;
    const char* run_begin_ = nullptr;  // the noted run of the input
    const char* run_end_ = nullptr;
};

}  // namespace weburl::detail
