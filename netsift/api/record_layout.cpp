// The two records that cross the library boundary must keep the classic 32-bit layout
// byte for byte; a host built by another compiler reads them by offset. In 64-bit
// builds only the three address fields widen, and every field behind one moves by the
// widening. Any layout change breaks the build here rather than a host at run time.
#include <cstddef>

#include "netsift/netsift.h"

namespace {

// How many bytes each address field grows beyond its classic 32 bits.
constexpr std::size_t kGrowth = sizeof(void*) - 4;

// Offset of a field in the classic layout, moved by the address fields before it.
constexpr std::size_t at(std::size_t classicOffset, std::size_t addressesBefore) {
    return classicOffset + addressesBefore * kGrowth;
}

static_assert(sizeof(void*) == 4 || sizeof(void*) == 8, "only 32-bit and 64-bit builds are laid out");

static_assert(sizeof(DecodeRequest) == at(26, 2));
static_assert(offsetof(DecodeRequest, frame) == at(0, 0));
static_assert(offsetof(DecodeRequest, frameLength) == at(4, 1));
static_assert(offsetof(DecodeRequest, bufferSize) == at(6, 1));
static_assert(offsetof(DecodeRequest, showTitles) == at(8, 1));
static_assert(offsetof(DecodeRequest, showSeparators) == at(9, 1));
static_assert(offsetof(DecodeRequest, showPayload) == at(10, 1));
static_assert(offsetof(DecodeRequest, detailLevel) == at(11, 1));
static_assert(offsetof(DecodeRequest, mode) == at(12, 1));
static_assert(offsetof(DecodeRequest, lineWidth) == at(13, 1));
static_assert(offsetof(DecodeRequest, lineLimit) == at(14, 1));
static_assert(offsetof(DecodeRequest, lineCount) == at(16, 1));
static_assert(offsetof(DecodeRequest, lines) == at(18, 1));
static_assert(offsetof(DecodeRequest, reservedA) == at(22, 2));
static_assert(offsetof(DecodeRequest, reservedB) == at(24, 2));

static_assert(sizeof(OutputLine) == at(9, 1));
static_assert(offsetof(OutputLine, text) == at(0, 0));
static_assert(offsetof(OutputLine, layerIndex) == at(4, 1));
static_assert(offsetof(OutputLine, frameOffset) == at(5, 1));
static_assert(offsetof(OutputLine, byteLength) == at(7, 1));
static_assert(offsetof(OutputLine, valueMask) == at(8, 1));

// The figures the header documents for each build.
static_assert(sizeof(void*) != 4 || (sizeof(DecodeRequest) == 26 && sizeof(OutputLine) == 9));
static_assert(sizeof(void*) != 8 || (sizeof(DecodeRequest) == 34 && sizeof(OutputLine) == 13));

}  // namespace
