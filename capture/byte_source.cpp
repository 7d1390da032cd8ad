#include "capture/byte_source.h"

#include <algorithm>
#include <cstring>

namespace netsift::capture {

std::span<const uint8_t> MemorySource::peek(uint32_t count) {
    const uint64_t left = bytes_.size() - position_;
    return bytes_.subspan(static_cast<size_t>(position_), static_cast<size_t>(std::min<uint64_t>(count, left)));
}

void MemorySource::skip(uint32_t count) {
    position_ += std::min<uint64_t>(count, bytes_.size() - position_);
}

std::span<const uint8_t> StreamSource::peek(uint32_t count) {
    if (end_ - start_ < count && !ended_) {
        if (start_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
            end_ -= start_;
            start_ = 0;
        }
        while (end_ < count) {
            // The room grows with what arrives, so a length that claims more than the
            // stream holds costs no more memory than the stream's bytes.
            if (buffer_.size() == end_) buffer_.resize(std::min<size_t>(count, std::max<size_t>(2 * end_, 65536)));
            const size_t got = std::fread(buffer_.data() + end_, 1, std::min<size_t>(count, buffer_.size()) - end_, stream_);
            end_ += got;
            if (got == 0) {
                ended_ = true;  // the end of the stream, or an error it keeps to itself
                break;
            }
        }
    }
    return {buffer_.data() + start_, std::min<size_t>(count, end_ - start_)};
}

void StreamSource::skip(uint32_t count) {
    const size_t moved = std::min<size_t>(count, end_ - start_);
    start_ += moved;
    position_ += moved;
}

}  // namespace netsift::capture
