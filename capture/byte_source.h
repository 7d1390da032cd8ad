// Where the capture reader takes a file's bytes from: a file held whole in memory (the
// page's module) or a stream read as it goes (siftcap, standard input included).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace netsift::capture {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `count` bytes from the current position without moving past them: fewer only
    // when the file ends first. The bytes stay valid until the next call to peek or skip.
    virtual std::span<const uint8_t> peek(uint32_t count) = 0;
    // Moves past `count` bytes that the last peek returned.
    virtual void skip(uint32_t count) = 0;
    // Bytes moved past since the start of the file.
    uint64_t position() const { return position_; }

protected:
    uint64_t position_ = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::span<const uint8_t> peek(uint32_t count) override;
    void skip(uint32_t count) override;

private:
    std::span<const uint8_t> bytes_;
};

// Reads exactly the bytes asked for, so frames from a pipe come out as they arrive. It
// holds at most the largest single peek (the reader's largest block) at once.
class StreamSource final : public ByteSource {
public:
    explicit StreamSource(std::FILE* stream) : stream_(stream) {}
    std::span<const uint8_t> peek(uint32_t count) override;
    void skip(uint32_t count) override;

private:
    std::FILE* stream_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;  // the first byte not yet skipped
    size_t end_ = 0;    // after the last byte read
    bool ended_ = false;
};

}  // namespace netsift::capture
