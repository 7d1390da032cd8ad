// Capture files written byte by byte, so a test can say exactly what a file holds,
// hostile fields included: pcap records and pcapng blocks in either byte order.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace siftcap::testing {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
public:
    explicit ByteWriter(bool bigEndian) : big_(bigEndian) {}
    void put16(Bytes& out, uint16_t v) const {
        if (big_) v = static_cast<uint16_t>(v >> 8 | v << 8);
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void put32(Bytes& out, uint32_t v) const {
        put16(out, static_cast<uint16_t>(big_ ? v >> 16 : v));
        put16(out, static_cast<uint16_t>(big_ ? v : v >> 16));
    }

protected:
    bool big_;
};

// A pcap file: the header, then records with any stamp and lengths.
class Pcap : ByteWriter {
public:
    explicit Pcap(uint32_t snapLength = 65535, bool nanoseconds = false, bool bigEndian = false) : ByteWriter(bigEndian) {
        put32(out_, nanoseconds ? 0xA1B23C4D : 0xA1B2C3D4);
        put16(out_, 2);
        put16(out_, 4);
        put32(out_, 0);
        put32(out_, 0);
        put32(out_, snapLength);
        put32(out_, 1);
    }
    Pcap& record(uint32_t seconds, uint32_t fraction, const Bytes& data, uint32_t originalLength = 0) {
        put32(out_, seconds);
        put32(out_, fraction);
        put32(out_, static_cast<uint32_t>(data.size()));
        put32(out_, originalLength ? originalLength : static_cast<uint32_t>(data.size()));
        out_.insert(out_.end(), data.begin(), data.end());
        return *this;
    }
    Bytes bytes() const { return out_; }

private:
    Bytes out_;
};

// A pcapng file written block by block; each section may take the other byte order.
class Pcapng : ByteWriter {
public:
    explicit Pcapng(bool bigEndian = false) : ByteWriter(bigEndian) { section(bigEndian); }

    Pcapng& section(bool bigEndian) {
        big_ = bigEndian;
        return section();
    }
    Pcapng& section() {
        Bytes body;
        put32(body, 0x1A2B3C4D);
        put16(body, 1);
        put16(body, 0);
        put32(body, 0xFFFFFFFF);
        put32(body, 0xFFFFFFFF);
        return block(0x0A0D0D0A, body);
    }
    // options: (code, value) pairs, then the end of options
    Pcapng& interface(uint16_t linkType, uint32_t snapLength, std::vector<std::pair<uint16_t, Bytes>> options = {}) {
        Bytes body;
        put16(body, linkType);
        put16(body, 0);
        put32(body, snapLength);
        for (auto& [code, value] : options) {
            put16(body, code);
            put16(body, static_cast<uint16_t>(value.size()));
            body.insert(body.end(), value.begin(), value.end());
            while (body.size() % 4) body.push_back(0);
        }
        if (!options.empty()) put32(body, 0);
        return block(1, body);
    }
    // An interface with a time resolution (option 9) and a time offset in seconds (option 14).
    Pcapng& timedInterface(uint8_t resolution, int64_t offsetSeconds) {
        return interface(1, 0, {{9, {resolution}}, {14, option64(static_cast<uint64_t>(offsetSeconds))}});
    }
    Pcapng& enhanced(uint32_t interfaceId, uint64_t stamp, const Bytes& data, uint32_t originalLength = 0,
                     uint32_t capturedLength = UINT32_MAX) {
        return block(6, packetBody(interfaceId, stamp, data, originalLength, capturedLength));
    }
    // An enhanced packet block whose trailing length says something else.
    Pcapng& enhancedWithTrailer(uint64_t stamp, const Bytes& data, uint32_t trailingLength) {
        return block(6, packetBody(0, stamp, data, 0, UINT32_MAX), trailingLength);
    }
    Pcapng& simple(uint32_t originalLength, const Bytes& data) {
        Bytes body;
        put32(body, originalLength);
        body.insert(body.end(), data.begin(), data.end());
        return block(3, body);
    }
    Pcapng& other(uint32_t type, size_t size = 4) { return block(type, Bytes(size, 1)); }
    Bytes bytes() const { return out_; }

    Bytes option64(uint64_t v) const {
        Bytes out;
        put32(out, static_cast<uint32_t>(big_ ? v >> 32 : v));
        put32(out, static_cast<uint32_t>(big_ ? v : v >> 32));
        return out;
    }

private:
    Bytes packetBody(uint32_t interfaceId, uint64_t stamp, const Bytes& data, uint32_t originalLength,
                     uint32_t capturedLength) const {
        Bytes body;
        put32(body, interfaceId);
        put32(body, static_cast<uint32_t>(stamp >> 32));
        put32(body, static_cast<uint32_t>(stamp));
        put32(body, capturedLength == UINT32_MAX ? static_cast<uint32_t>(data.size()) : capturedLength);
        put32(body, originalLength ? originalLength : static_cast<uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        return body;
    }
    Pcapng& block(uint32_t type, Bytes body, uint32_t trailingLength = 0) {
        while (body.size() % 4) body.push_back(0);
        const uint32_t length = static_cast<uint32_t>(body.size() + 12);
        put32(out_, type);
        put32(out_, length);
        out_.insert(out_.end(), body.begin(), body.end());
        put32(out_, trailingLength ? trailingLength : length);
        return *this;
    }
    Bytes out_;
};

// Bytes that change from one to the next, so a frame shifted by a byte shows.
inline Bytes frameOf(size_t size, uint8_t seed) {
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(seed + i * 7);
    return data;
}

}  // namespace siftcap::testing
