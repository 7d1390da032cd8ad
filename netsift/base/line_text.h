// Bounded text composition: every line is built in a fixed buffer and nothing is ever
// written past its end. A text that would not fit is cut at the buffer's end.
//
// Composing writes the characters only: the NUL goes in when the text is read (c_str,
// terminate). A line composed straight into the host's text pool thereby writes no byte
// past the text it ends up with, even when its final dot is dropped.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace netsift {

class LineText {
public:
    LineText(char* buffer, std::size_t capacity) : buf_(buffer), cap_(capacity) {}
    // A window onto a longer text of which only the first width characters are kept (a
    // line composed in place, which the line width cuts anyway): buffer holds width + 1
    // bytes. Once a character falls past the window the text's real end is out of sight,
    // so dropping its last character leaves the window as it is.
    struct Window {};
    LineText(char* buffer, std::size_t width, Window) : buf_(buffer), cap_(width + 1), window_(true) {}

    void clear() { len_ = 0; cut_ = false; }
    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    // Terminates the text where it stands and gives it as a C string.
    const char* c_str() const {
        buf_[len_] = '\0';
        return buf_;
    }
    void terminate() const { buf_[len_] = '\0'; }
    char back() const { return len_ ? buf_[len_ - 1] : '\0'; }
    std::size_t capacity() const { return cap_ - 1; }

    void truncate(std::size_t length) {
        if (length < len_) { len_ = length; cut_ = false; }
    }
    void popBack() { if (len_ && !cut_) --len_; }

    void append(std::string_view text) {
        const std::size_t room = cap_ - 1 - len_;
        // The usual case, a text that fits, copies a size that is often known where
        // this is inlined, which makes the copy a few moves.
        if (text.size() <= room) {
            std::memcpy(buf_ + len_, text.data(), text.size());
            len_ += text.size();
        } else {
            std::memcpy(buf_ + len_, text.data(), room);
            len_ += room;
            cut_ = window_;
        }
    }
    // Room for count more characters, which the caller then writes; null, with nothing
    // changed, when they would not all fit.
    char* extend(std::size_t count) {
        if (count > cap_ - 1 - len_) return nullptr;
        char* at = buf_ + len_;
        len_ += count;
        return at;
    }
    // count copies of c, as far as they fit.
    void fill(char c, std::size_t count) {
        const std::size_t room = cap_ - 1 - len_;
        const std::size_t kept = count <= room ? count : room;
        std::memset(buf_ + len_, c, kept);
        len_ += kept;
        if (kept < count) cut_ = window_;
    }
    void push(char c) {
        if (len_ + 1 >= cap_) {
            cut_ = window_;
            return;
        }
        buf_[len_++] = c;
    }

    // Formatted apart and appended, so that the formatter's NUL never lands in the text.
    __attribute__((format(printf, 2, 3))) void appendf(const char* format, ...) {
        char formatted[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(formatted, sizeof formatted, format, args);
        va_end(args);
        if (n > 0) append({formatted, static_cast<std::size_t>(n) < sizeof formatted ? static_cast<std::size_t>(n) : sizeof formatted - 1});
    }

private:
    char* buf_;
    std::size_t cap_;
    std::size_t len_ = 0;
    bool window_ = false;
    bool cut_ = false;  // a window lost a character
};

}  // namespace netsift
