// Decode mode: the walk over the frame's field list that decides which lines are
// stored: layer banners, repeated groups element by element, and one line per field.
#include "output/field_walk.h"

#include <algorithm>
#include <cstring>

#include "output/output_lines.h"
#include "base/text_format.h"
#include "render/field_formatter.h"
#include "dissect/frame_dissector.h"

namespace netsift {

namespace {
constexpr std::size_t kLayerColumnWidth = 6;  // the short-name column and its blank
constexpr int kBannerWidth = 42;              // a title is centred in this many asterisks
constexpr int kBannerMargin = 4;              // the banner stops this short of the line width
constexpr int kSuffixStart = 4;               // repeated records keep 4 characters of their name
constexpr uint8_t kLeadLineRepeat = 255;

struct Walk {
    Decoder& decoder;
    uint16_t& lineCount;
    const int decodable;  // D
    const uint16_t options;
    const SilentElements silent;
    LineText& scratch;
    int32_t repeatIndex = 0;
    bool inGroup = false;
};

bool isVisible(const FieldRecord& record, uint8_t level) { return (record.visibility & level) == level; }

LinePosition positionOf(const FieldRecord& record) {
    return LinePosition{record.layerIndex, record.frameOffset, record.byteLength, record.valueMask};
}

// Once a line has been refused nothing more is stored, so the output never has a gap.
// text holds length characters and a NUL after them, none inside.
void store(Walk& walk, const char* text, std::size_t length, const FieldRecord& record) {
    Decoder& decoder = walk.decoder;
    if (decoder.state.bufferFull) return;
    if (char* place = roomForLine(decoder, walk.lineCount)) {
        const std::size_t shown = length < decoder.state.lineWidth ? length : decoder.state.lineWidth;
        std::memcpy(place, text, shown);
        commitLine(decoder, shown, walk.lineCount, positionOf(record));
        return;
    }
    const LinePosition position = positionOf(record);
    if (appendLine(decoder, text, walk.lineCount, &position) != 0) decoder.state.bufferFull = true;
}
void store(Walk& walk, const LineText& text, const FieldRecord& record) { store(walk, text.c_str(), text.size(), record); }

// " %3d/%04d" from byte 4 of the name; it is cut rather than spill past the name's
// 15 bytes into the rest of the record.
void writeRepeatSuffix(FieldRecord& record, int32_t repeatIndex) {
    LineText suffix(record.fieldName + kSuffixStart, sizeof record.fieldName - kSuffixStart);
    suffix.push(' ');
    appendSigned(suffix, repeatIndex, 3);
    suffix.push('/');
    appendSigned(suffix, record.frameOffset, 4, '0');
    suffix.terminate();
}

// A field's line is composed where the host's pool will hold it when the pool has room
// for a whole line (and its record) at the cursor, so that it is never copied; otherwise
// in the scratch, and stored as far as it fits. Returns whether a line was composed.
bool composeFieldLine(Walk& walk, const RenderScope& scope, FieldRecord& record, bool& fieldCut) {
    Decoder& decoder = walk.decoder;
    if (char* place = roomForLine(decoder, walk.lineCount)) {
        LineText line(place, decoder.state.lineWidth, LineText::Window{});
        fieldCut = formatField(scope, record, line, walk.decodable) == 0;
        if (line.empty()) return false;
        commitLine(decoder, line.size(), walk.lineCount, positionOf(record));
        return true;
    }
    LineText& line = walk.scratch;
    line.clear();
    fieldCut = formatField(scope, record, line, walk.decodable) == 0;
    if (line.empty()) return false;
    store(walk, line, record);
    return true;
}

// The layer column, then the title centred in asterisks, filled with asterisks to a
// little short of the line width.
void composeBanner(Walk& walk, const FieldRecord& record, const char* title, LineText& banner) {
    formatLinePrefix(*walk.decoder.data, record, banner);
    banner.truncate(kLayerColumnWidth);
    // Measured as the scratch measures it, wherever the banner is composed.
    const int titleLength = static_cast<int>(strnlen(title, kLineScratchSize - 1));
    if (titleLength < kBannerWidth) banner.fill('*', static_cast<std::size_t>((kBannerWidth - titleLength) / 2));
    banner.append("  ");
    banner.append(title);
    banner.append("  ");
    const int fillTo = walk.decoder.state.lineWidth - kBannerMargin;
    const std::size_t fillEnd = std::min<std::size_t>(fillTo > 0 ? static_cast<std::size_t>(fillTo) : 0, banner.capacity());
    if (banner.size() < fillEnd) banner.fill('*', fillEnd - banner.size());
}

// Leaves the layer column in the scratch, which the caller stores as a line of its own.
void storeTitleLines(Walk& walk, const FieldRecord& record) {
    const char* title = layerTitle(*walk.decoder.data, record.layerIndex);
    if (!(walk.options & (OptionWord::titles | OptionWord::separators)) || !title) return;
    if (walk.lineCount != 0) store(walk, "", 0, record);
    if (!(walk.options & OptionWord::titles)) return;

    Decoder& decoder = walk.decoder;
    char* place = decoder.state.bufferFull ? nullptr : roomForLine(decoder, walk.lineCount);
    if (place) {
        LineText banner(place, decoder.state.lineWidth, LineText::Window{});
        composeBanner(walk, record, title, banner);
        commitLine(decoder, banner.size(), walk.lineCount, positionOf(record));
        walk.scratch.append({place, std::min(banner.size(), kLayerColumnWidth)});
        return;
    }
    LineText& banner = walk.scratch;
    composeBanner(walk, record, title, banner);
    store(walk, banner, record);
    banner.truncate(kLayerColumnWidth);
}

// The first element of a repeated group: its name gets the element's number and offset,
// and a group of count 255 may get a lead line holding only the layer column.
void startGroup(Walk& walk, FieldRecord& record, const FieldRecord* previous) {
    walk.inGroup = true;
    const uint8_t countBefore = record.repeatCount--;
    // A group on the first record has no record before it, which counts as no title.
    if (countBefore == kLeadLineRepeat && (walk.options & OptionWord::payload) && previous &&
        previous->recordKind != kKindLayerTitle) {
        formatLinePrefix(*walk.decoder.data, record, walk.scratch);
        walk.scratch.truncate(kLayerColumnWidth);
        if (walk.options & OptionWord::separators) store(walk, walk.scratch, record);
    }
    writeRepeatSuffix(record, walk.repeatIndex);
}

void endGroup(Walk& walk, FieldRecord& record) {
    walk.inGroup = false;
    record.repeatCount = 0;
}

// Moves a group on to its next element. A zero-length element would never move and an
// offset past 32767 would wrap into the frame again: either ends the group instead.
bool advanceGroup(Walk& walk, FieldRecord& record) {
    ++walk.repeatIndex;
    const int next = record.frameOffset + record.byteLength;
    if (record.byteLength == 0 || next > INT16_MAX) {
        endGroup(walk, record);
        return false;
    }
    record.frameOffset = static_cast<int16_t>(next);
    writeRepeatSuffix(record, walk.repeatIndex);
    return true;
}

// An element that stored nothing: the elements after it that are sure to store nothing
// too are counted, not formatted. Those are, of a record that shows nothing while whole (a
// separator while separators are off, a kind without a rendering of its own and no name),
// the elements that end within the decodable length: the first one that runs past it is
// cut, and a cut field shows its bytes whatever its kind. Of any other record they are
// the elements wholly before the frame, which read only zeros as this one did, provided
// its formatting left the record as it was: an unlisted hardware address turns the record
// to the vendor table, by which the next element may well be named, so that one is
// formatted.
// Counted elements still take their numbers: the element number goes on across groups,
// so it is moved on by as many elements as the walk would have stepped through.
bool skipSilentElements(Walk& walk, const RenderScope& scope, FieldRecord& record, bool recordChanged) {
    const int length = record.byteLength;
    if (recordChanged || length == 0) return advanceGroup(walk, record);
    const int silentEnd = completeFieldCanShow(scope, record) ? 0 : walk.decodable;  // no element ending by it shows
    const int end = record.frameOffset + length;
    if (end > silentEnd) return advanceGroup(walk, record);
    const int skipped = std::min(silentEnd - end, INT16_MAX - record.frameOffset) / length;
    walk.repeatIndex += skipped;
    record.frameOffset = static_cast<int16_t>(record.frameOffset + skipped * length);
    return advanceGroup(walk, record);
}
}  // namespace

void walkPreparedList(Decoder& decoder, uint16_t& lineCount, uint16_t decodableLength, SilentElements silent) {
    DecodeStateVars& state = decoder.state;
    FieldList& list = decoder.fields;
    Walk walk{decoder, lineCount, decodableLength, state.options, silent, decoder.scratch};
    const uint8_t level = state.options & OptionWord::levelMask;
    const RenderScope scope{*decoder.data, decoder.frame(), state.options, decoder.addressName};
    const bool loaded = decoder.data && decoder.data->descriptionsLoaded;
    uint16_t position = 0;

    while (loaded && list.records && !state.bufferFull && position < list.count) {
        FieldRecord& record = list.records[position];
        const bool visible = isVisible(record, level);
        if (visible && record.repeatCount != 0 && !walk.inGroup && record.frameOffset < walk.decodable)
            startGroup(walk, record, position > 0 ? &list.records[position - 1] : nullptr);

        bool fieldCut = false;
        bool stored = false;
        // Formatting a whole field changes its record in one place only: an unlisted
        // hardware address turns nameTableNo to the vendor table.
        const uint8_t nameTableBefore = record.nameTableNo;
        const int firstNeeded = record.frameOffset + ((record.visibility & kVisibilityNeedsData) ? 1 : 0);
        if (!visible || firstNeeded > walk.decodable) {
            endGroup(walk, record);
        } else {
            ++state.fieldsFormatted;
            const uint16_t linesBefore = lineCount;
            bool composed;
            if (record.recordKind == kKindLayerTitle && record.frameOffset < walk.decodable) {
                walk.scratch.clear();
                storeTitleLines(walk, record);
                composed = !walk.scratch.empty();
                if (composed) store(walk, walk.scratch, record);
            } else {
                composed = composeFieldLine(walk, scope, record, fieldCut);
            }
            stored = lineCount != linesBefore || composed;
        }

        bool moved = false;
        if (walk.inGroup) {
            if (stored || fieldCut || walk.silent == SilentElements::formatted) {
                moved = advanceGroup(walk, record);
            } else {
                const bool recordChanged = record.nameTableNo != nameTableBefore;
                moved = skipSilentElements(walk, scope, record, recordChanged);
            }
        }
        if (!moved) ++position;
        if (fieldCut) break;
    }

    // A decode that shows nothing still gives the host one (empty) line.
    if (lineCount == 0 && appendLine(decoder, "", lineCount) != 0) state.bufferFull = true;
}

void walkFieldList(Decoder& decoder, uint16_t& lineCount, uint16_t frameLength) {
    const int dissected = dissectFrame(decoder.fields, decoder.frame(), decoder.state.linkType);
    const uint16_t decodable = (dissected > 0 && dissected < frameLength) ? static_cast<uint16_t>(dissected) : frameLength;
    walkPreparedList(decoder, lineCount, decodable);
}

}  // namespace netsift
