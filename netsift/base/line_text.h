// Bounded text composition: every line is built in a fixed buffer and nothing is ever
// written past its end. A text that would not fit is cut at the buffer's end.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace netsift {

class LineText {
public:
    LineText(char* buffer, std::size_t capacity) : buf_(buffer), cap_(capacity) { clear(); }

    void clear() { len_ = 0; buf_[0] = '\0'; }
    std::size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    const char* c_str() const { return buf_; }
    char back() const { return len_ ? buf_[len_ - 1] : '\0'; }
    std::size_t capacity() const { return cap_ - 1; }

    void truncate(std::size_t length) {
        if (length < len_) { len_ = length; buf_[len_] = '\0'; }
    }
    void popBack() { if (len_) truncate(len_ - 1); }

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
        }
        buf_[len_] = '\0';
    }
    void push(char c) {
        if (len_ + 1 >= cap_) return;
        buf_[len_++] = c;
        buf_[len_] = '\0';
    }

    __attribute__((format(printf, 2, 3))) void appendf(const char* format, ...) {
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buf_ + len_, cap_ - len_, format, args);
        va_end(args);
        if (n > 0) {
            std::size_t added = static_cast<std::size_t>(n);
            len_ = (len_ + added < cap_ - 1) ? len_ + added : cap_ - 1;
        }
    }

private:
    char* buf_;
    std::size_t cap_;
    std::size_t len_ = 0;
};

}  // namespace netsift
