/*
 * Wraps one library session as a Python Decoder. The constructor opens the session on the data
 * folder and sizes one output buffer and one DecodeRequest, which every call reuses. decode
 * releases the GIL, takes busy_, and runs netsift_decode or netsift_decode_link into that buffer.
 * Still holding the lock, collectLines turns the records and their pooled texts into Line objects.
 * A link type the data files do not describe falls back to showAsData. layerNames_ keeps each
 * layer's short name from one call to the next. bindDecoder checks every argument before any of
 * this runs.
 */
#include "decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include <pcap/pcap.h>

#include "arguments.h"
#include "errors.h"
#include "frame.h"

namespace netsift_py {

namespace {

// The largest max_lines the binding accepts. The buffer and stored_ are sized for this many lines
// whatever max_lines is.
constexpr size_t kMaxLineLimit = 255;

// The short name as a line's layer column shows it: its first five characters without
// the blanks that fill them out.
py::object shortNameShown(const char* text, size_t length) {
    // Clips to kShortNameLength, then drops the trailing blanks, so a column of "IP" followed by
    // blanks gives "IP".
    size_t shown = std::min<size_t>(length, kShortNameLength);
    while (shown > 0 && text[shown - 1] == ' ') --shown;
    // Latin-1 maps each byte to one code point, so any byte the library writes decodes.
    PyObject* name = PyUnicode_DecodeLatin1(text, static_cast<Py_ssize_t>(shown), nullptr);
    if (!name) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(name);
}

// None stays unset, so netsift_open gets a null folder and searches on its own. str, bytes and
// path-like objects go through os.fsencode to the file system's bytes.
std::optional<std::string> fileSystemPath(const py::object& path) {
    if (path.is_none()) return std::nullopt;
    py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    std::string text = encoded;
    // A NUL would end the C string that netsift_open reads, so a longer path would be opened cut
    // short.
    if (text.find('\0') != std::string::npos) throw py::value_error("data_dir holds a NUL character");
    return text;
}

// Accepts the three names or the three numbers. A str or int that is neither falls through to the
// final ValueError with its repr, so detail=3 raises "... not 3".
uint8_t parseDetail(const py::object& detail) {
    const char* const expected = "detail must be \"summary\", \"normal\", \"full\" or 1, 2, 4, not ";
    if (PyUnicode_Check(detail.ptr())) {
        const std::string name = textArgument("detail", detail);
        if (name == "summary") return NETSIFT_DETAIL_SUMMARY;
        if (name == "normal") return NETSIFT_DETAIL_NORMAL;
        if (name == "full") return NETSIFT_DETAIL_FULL;
    } else if (PyLong_Check(detail.ptr()) && !PyBool_Check(detail.ptr())) {
        int overflow = 0;
        // bool is kept out of this branch, so True reaches the TypeError instead of reading as 1.
        // A number past long long cannot be a level, so it is reported without its digits.
        const long long level = PyLong_AsLongLongAndOverflow(detail.ptr(), &overflow);
        if (level == -1 && PyErr_Occurred()) throw py::error_already_set();
        if (overflow != 0) throw py::value_error(std::string(expected) + "a number that large");
        if (level == NETSIFT_DETAIL_SUMMARY || level == NETSIFT_DETAIL_NORMAL || level == NETSIFT_DETAIL_FULL)
            return static_cast<uint8_t>(level);
    } else {
        throw py::type_error("detail is a str or an int, not " + typeName(detail));
    }
    throw py::value_error(expected + std::string(py::repr(detail)));
}

// A LINKTYPE_ number is 16 bits wide in both capture formats; None: the frame's own.
int parseLinkType(const py::object& linkType) {
    // -1 tells decode to take the Frame's own link type, or Ethernet for plain bytes.
    if (linkType.is_none()) return -1;
    return static_cast<int>(integerArgument("link_type", linkType, 0, 0xFFFF));
}

// The modes whose lines start from the link header; the dumps show bytes whatever the link.
bool readsLinkHeader(uint8_t mode) { return mode == NETSIFT_MODE_DECODE || mode == NETSIFT_MODE_SUMMARY; }

// The first line of a frame shown as data, with the link type's name as libpcap knows it.
std::string undecodedNote(int linkType) {
    // For 105 this reads "LINK  link type 105 (IEEE802_11) not decoded". A number libpcap has no
    // name for leaves out the parenthesis.
    std::string note = "LINK  link type " + std::to_string(linkType);
    if (const char* name = pcap_datalink_val_to_name(linkType)) note = note + " (" + name + ")";
    return note + " not decoded";
}

// parseDetail yields only the three levels, so the default branch covers NETSIFT_DETAIL_NORMAL.
const char* detailName(uint8_t level) {
    switch (level) {
        case NETSIFT_DETAIL_SUMMARY: return "summary";
        case NETSIFT_DETAIL_FULL: return "full";
        default: return "normal";
    }
}

}  // namespace

// The settings are moved into settings_ first, and every later step reads settings_, because the
// moved-from parameter no longer holds the data folder.
Decoder::Decoder(DecoderSettings settings) : settings_(std::move(settings)) {
    const std::optional<std::string> folder = fileSystemPath(settings_.dataDir);
    char errbuf[NETSIFT_ERRBUF_SIZE] = "";
    {
        py::gil_scoped_release unlocked;  // reading the data files takes a while
        session_ = netsift_open(folder ? folder->c_str() : nullptr, errbuf);
    }
    if (!session_) {
        // The last byte is forced to NUL so the message is a C string even if the library filled
        // the whole buffer. An empty message is replaced by a generic one.
        errbuf[NETSIFT_ERRBUF_SIZE - 1] = '\0';
        raiseDataError(errbuf[0] ? errbuf : "the library could not open a session");
    }

    // The layout rule for the largest line limit at this width, as siftcap sizes its
    // buffer, capped at the most bufferSize can name.
    buffer_.resize(std::min<size_t>(kMaxLineLimit * (sizeof(OutputLine) + settings_.width + 1), UINT16_MAX));
    // A decode yields at most kMaxLineLimit lines, so stored_ never reallocates inside
    // collectLines.
    stored_.reserve(kMaxLineLimit);
    // bufferSize is 16 bits wide, which is the reason for the cap above. At width 255 the texts
    // alone take 255 × 256 = 65280 bytes, and the records add 255 × sizeof(OutputLine) more, so
    // the buffer is cut to UINT16_MAX.
    request_.bufferSize = static_cast<uint16_t>(buffer_.size());
    request_.lines = buffer_.data();
    // These fields are set once, here. decode changes only frame, frameLength and mode, and
    // showAsData changes mode and lineLimit for the length of one call.
    request_.showTitles = settings_.titles;
    request_.showSeparators = settings_.separators;
    request_.showPayload = settings_.payload;
    request_.detailLevel = settings_.detailLevel;
    request_.lineWidth = settings_.width;
    request_.lineLimit = settings_.maxLines;
}

Decoder::~Decoder() {
    // close() may already have closed the session and nulled session_, in which case nothing is
    // closed twice.
    if (session_) netsift_close(session_);
}

void Decoder::close() {
    // The GIL is dropped before waiting for busy_. A decode in another thread keeps busy_ while it
    // takes the GIL back, so waiting here with the GIL held would deadlock both threads. A second
    // close finds session_ null.
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> hold(busy_);
    if (session_) netsift_close(session_);
    session_ = nullptr;
}

py::list Decoder::decode(const py::handle& frame, int linkType, uint8_t mode) {
    // An explicit link_type wins. Otherwise a Frame gives its own link type, and plain bytes are
    // read as Ethernet.
    if (linkType < 0) linkType = py::isinstance<Frame>(frame) ? frame.cast<const Frame&>().linkType : kLinkTypeEthernet;
    FrameBytes bytes(frame);
    // The library refuses an empty frame; a capture may hold one all the same.
    if (bytes.size() == 0) return py::list();

    // The lock is taken only after the GIL is released. hold outlives that block, so busy_ stays
    // held while collectLines reads the shared buffer with the GIL back.
    std::unique_lock<std::mutex> hold(busy_, std::defer_lock);
    int served;
    {
        py::gil_scoped_release unlocked;
        hold.lock();
        if (!session_) {
            // -1 marks a closed Decoder. The ValueError is raised after the block, once the GIL is
            // held again.
            served = -1;
        } else {
            request_.frame = bytes.data();
            // A frame longer than kMaxRequestFrame is decoded over its first kMaxRequestFrame
            // bytes only.
            request_.frameLength = static_cast<uint16_t>(std::min(bytes.size(), kMaxRequestFrame));
            request_.mode = mode;
            // Plain Ethernet goes through netsift_decode, which follows the fixed export's
            // rules to the byte; every other link type needs the link-aware call.
            served = !readsLinkHeader(mode) || linkType == kLinkTypeEthernet
                         ? netsift_decode(session_, &request_)
                         : netsift_decode_link(session_, &request_, linkType);
        }
    }
    // Still holding the lock: the lines are read out of the shared buffer.
    if (served < 0) throw py::value_error("the Decoder is closed");
    // The request is well formed, so a link-aware read is refused only for a link type
    // the data files do not describe (Ethernet they always do).
    if (served == NETSIFT_REFUSED && readsLinkHeader(mode) && linkType != kLinkTypeEthernet) return showAsData(linkType);
    // Any other refusal, including one from netsift_decode for Ethernet, becomes a DecodeError.
    if (served == NETSIFT_REFUSED) raiseDecodeError("the library refused the request");
    return collectLines();
}

// Runs from decode with busy_ still held, so it may reuse request_ and the buffer. In decode mode
// with room for more than one line, it dumps the frame in hex under one line fewer: with max_lines
// 255 that is 254 dump lines plus the note. In summary mode, or with max_lines 1, it returns only
// the note.
py::list Decoder::showAsData(int linkType) {
    const uint8_t mode = request_.mode;
    const uint16_t lineLimit = request_.lineLimit;
    py::list lines;
    if (mode == NETSIFT_MODE_DECODE && lineLimit > 1) {
        // The dump takes the lines the note leaves; the request is the Decoder's again
        // whatever happens.
        struct Restore {
            DecodeRequest& request;
            uint8_t mode;
            uint16_t lineLimit;
            // Restores the fields on scope exit, so a throw from netsift_decode's refusal or from
            // collectLines still leaves the Decoder's own mode and limit in place.
            ~Restore() {
                request.mode = mode;
                request.lineLimit = lineLimit;
            }
        } restore{request_, mode, lineLimit};
        // The hex dump reads the bytes whatever the link, so netsift_decode can serve it.
        request_.mode = NETSIFT_MODE_HEX;
        request_.lineLimit = static_cast<uint16_t>(lineLimit - 1);
        if (netsift_decode(session_, &request_) == NETSIFT_REFUSED) raiseDecodeError("the library refused the request");
        lines = collectLines();
    }
    std::string note = undecodedNote(linkType);
    // The note is cut to the Decoder's width: width 19 leaves "LINK  link type 105".
    if (note.size() > settings_.width) note.resize(settings_.width);
    PyObject* text = PyUnicode_DecodeLatin1(note.data(), static_cast<Py_ssize_t>(note.size()), nullptr);
    if (!text) throw py::error_already_set();
    // The note goes in front of the dump lines. It has no position and no short name, and it is
    // the last line only when there is no dump. Its final argument is true in summary mode, as
    // collectLines passes isSummary.
    lines.insert(0, makeLine(py::reinterpret_steal<py::object>(text), nullptr, py::none(), lines.empty(),
                             mode == NETSIFT_MODE_SUMMARY));
    return lines;
}

// The buffer holds lineLimit OutputLine records from its start, then the text pool up to
// bufferSize, into which the records' text pointers point. With max_lines 255 the pool begins 255
// × sizeof(OutputLine) bytes in, even when the decode wrote only 10 lines. Records are copied out
// with memcpy, so their alignment in the byte buffer does not matter.
py::list Decoder::collectLines() {
    const uint8_t* base = buffer_.data();
    // Masking to 8 bits keeps the pool start within the kMaxLineLimit records the buffer was sized
    // for.
    const size_t lineLimit = request_.lineLimit & 0xFF;
    // Only lineLimit record slots precede the pool, so a larger lineCount is not read past them.
    const size_t count = std::min<size_t>(request_.lineCount, lineLimit);
    const uint8_t* poolStart = base + lineLimit * sizeof(OutputLine);
    const uint8_t* poolEnd = base + request_.bufferSize;

    stored_.clear();
    for (size_t i = 0; i < count; ++i) {
        OutputLine record;
        std::memcpy(&record, base + i * sizeof record, sizeof record);
        const auto* text = reinterpret_cast<const uint8_t*>(record.text);
        const auto address = reinterpret_cast<uintptr_t>(text);
        size_t length = 0;
        // A text is read only inside the pool, and never past its end.
        if (address >= reinterpret_cast<uintptr_t>(poolStart) && address < reinterpret_cast<uintptr_t>(poolEnd)) {
            // memchr stops at the pool's end, and a text with no NUL before it runs to poolEnd.
            const void* nul = std::memchr(text, 0, static_cast<size_t>(poolEnd - text));
            length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text)
                         : static_cast<size_t>(poolEnd - text);
        } else {
            // A pointer outside the pool is not followed. The line is kept with length 0, so the
            // lines keep their order and count.
            text = nullptr;
        }
        // stored_ points into buffer_, and those pointers hold only until the next decode writes
        // over the buffer.
        stored_.push_back({reinterpret_cast<const char*>(text), length,
                           {record.layerIndex, record.frameOffset, record.byteLength, record.valueMask}});
    }
    // In decode mode every line comes from a field, but for the single empty line of a
    // decode that found nothing to show (a real decode never starts with an empty line);
    // a summary line names where its innermost protocol lies.
    const bool isDecode = request_.mode == NETSIFT_MODE_DECODE;
    const bool isSummary = request_.mode == NETSIFT_MODE_SUMMARY;
    const bool onlyEmptyLine = count == 1 && stored_[0].length == 0;
    // A decode that yields one empty line, a hex dump or a character dump gives lines without
    // position, while a summary line always has one.
    const bool positioned = (isDecode && !onlyEmptyLine) || isSummary;

    // A layer's short name is the same on every line of the layer: it is read from a
    // line that shows the whole column and shared by the layer's other lines.
    const uint64_t decode = ++decodes_;
    // decodes_ rises with every collectLines call. seenIn == decode therefore marks a name settled
    // in this very call, and names left from earlier frames are not used.
    if (positioned) {
        for (const StoredLine& line : stored_) {
            LayerName& entry = layerNames_[line.position.layer];
            // Only a line at least kLayerColumnWidth long shows the whole column, and the first
            // such line of a layer in a call settles its name.
            if (entry.seenIn == decode || line.length < static_cast<size_t>(kLayerColumnWidth)) continue;
            // The Python str is rebuilt only when the column's bytes differ from the cached ones,
            // so frames of the same protocols reuse one object.
            if (!entry.name || std::memcmp(entry.column, line.text, sizeof entry.column) != 0) {
                entry.name = shortNameShown(line.text, line.length);
                std::memcpy(entry.column, line.text, sizeof entry.column);
            }
            entry.seenIn = decode;
        }
    }

    // The slots are filled with PyList_SET_ITEM, which takes over the reference, hence the
    // release() below.
    py::list result(count);
    for (size_t i = 0; i < count; ++i) {
        const StoredLine& stored = stored_[i];
        PyObject* string = PyUnicode_DecodeLatin1(stored.text, static_cast<Py_ssize_t>(stored.length), nullptr);
        if (!string) throw py::error_already_set();
        py::object text = py::reinterpret_steal<py::object>(string);
        py::object line;
        if (positioned) {
            const LayerName& entry = layerNames_[stored.position.layer];
            // A layer with no full-width line in this call takes its name from this line's own
            // text.
            line = makeLine(std::move(text), &stored.position,
                            entry.seenIn == decode ? entry.name : shortNameShown(stored.text, stored.length),
                            i + 1 == count, isSummary);
        } else {
            // The fourth argument marks the final line of the list, here and for positioned lines
            // alike.
            line = makeLine(std::move(text), nullptr, py::none(), i + 1 == count);
        }
        PyList_SET_ITEM(result.ptr(), static_cast<Py_ssize_t>(i), line.release().ptr());
    }
    return result;
}

// Registers Decoder. The constructor lambda checks every argument with the arguments.h helpers
// before the session is opened, so a bad argument raises without the data files being read.
void bindDecoder(py::module_& module) {
    py::class_<Decoder>(module, "Decoder",
                        "Decodes frames into lines with one library session.\n"
                        "\n"
                        "Decoder(data_dir=None, *, detail=\"normal\", titles=True, separators=True,\n"
                        "        payload=True, width=255, max_lines=255)\n"
                        "\n"
                        "data_dir   the folder of PROTOCOL.PTC and SYSTEM.BIN; None: the installed\n"
                        "           data folder, then the library's own folder\n"
                        "detail     \"summary\", \"normal\", \"full\" or 1, 2, 4: which fields are shown\n"
                        "titles     a banner of asterisks around each layer title\n"
                        "separators a blank line before each layer, and the separator fields\n"
                        "payload    the data behind the headers\n"
                        "width      most characters in one line, 1 to 255\n"
                        "max_lines  most lines for one frame, 1 to 255\n"
                        "\n"
                        "Raises DataError, naming the file, when the data files cannot be read.\n"
                        "The GIL is released while a frame decodes; a Decoder serves one call at\n"
                        "a time, so give each thread its own to decode in parallel.")
        .def(py::init([](const py::object& dataDir, const py::object& detail, const py::object& titles,
                         const py::object& separators, const py::object& payload, const py::object& width,
                         const py::object& maxLines) {
                 DecoderSettings settings;
                 settings.dataDir = dataDir;
                 settings.detailLevel = parseDetail(detail);
                 settings.titles = flagArgument("titles", titles);
                 settings.separators = flagArgument("separators", separators);
                 settings.payload = flagArgument("payload", payload);
                 // Both ranges are 1 to 255, so the casts to uint8_t never wrap, and width=0 or
                 // max_lines=0 raises ValueError.
                 settings.width = static_cast<uint8_t>(integerArgument("width", width, 1, 255));
                 settings.maxLines = static_cast<uint8_t>(integerArgument("max_lines", maxLines, 1, 255));
                 return std::make_unique<Decoder>(std::move(settings));
             }),
             py::arg("data_dir") = py::none(), py::kw_only(), py::arg("detail") = "normal",
             py::arg("titles") = true, py::arg("separators") = true, py::arg("payload") = true,
             py::arg("width") = 255, py::arg("max_lines") = 255,
             "__init__(data_dir=None, *, detail=\"normal\", titles=True, separators=True, payload=True,\n"
             "         width=255, max_lines=255)\n"
             "\n"
             "Opens a library session on data_dir and keeps the settings for every frame.")
        .def(
            "decode",
            [](Decoder& decoder, const py::handle& frame, const py::object& linkType) {
                // parseLinkType runs before decode takes any lock, so a bad link_type raises
                // before the frame is read.
                return decoder.decode(frame, parseLinkType(linkType), NETSIFT_MODE_DECODE);
            },
            py::arg("frame"), py::arg("link_type") = py::none(),
            "decode(frame, link_type=None) -> list[Line]\n"
            "\n"
            "The frame field by field. frame is bytes-like or a Frame; link_type is a\n"
            "LINKTYPE_ number (None: the Frame's own, LINKTYPE_ETHERNET for bytes). An\n"
            "empty frame gives no lines; a frame longer than 65535 bytes is decoded over\n"
            "its first 65535. A frame of a link type the data files do not describe is\n"
            "shown as data: a note line without position (\"LINK  link type 105\n"
            "(IEEE802_11) not decoded\"), then the frame's hex dump lines.")
        .def(
            "summary",
            [](Decoder& decoder, const py::handle& frame, const py::object& linkType) -> py::object {
                // An empty frame gives no lines and so None. Otherwise the result is the single
                // summary line, or the note line for a link type the data files do not describe.
                py::list lines = decoder.decode(frame, parseLinkType(linkType), NETSIFT_MODE_SUMMARY);
                if (lines.empty()) return py::none();
                return lines[0];
            },
            py::arg("frame"), py::arg("link_type") = py::none(),
            "summary(frame, link_type=None) -> Line | None\n"
            "\n"
            "The frame in one line, as siftcap --summary prints it: the innermost\n"
            "protocol, source > destination, then the frame's facts (\"TCP   192.9.200.25.2933\n"
            "> 192.9.200.26.25(smtp): Flags ACK PSH, len 31\"). The Line's position is that\n"
            "of the protocol it names; it has no field and value. Cut to the Decoder's\n"
            "width. None for an empty frame; for a link type the data files do not\n"
            "describe, decode()'s note line.")
        .def(
            "hex", [](Decoder& decoder, const py::handle& frame) { return decoder.decode(frame, kLinkTypeEthernet, NETSIFT_MODE_HEX); },
            py::arg("frame"),
            "hex(frame) -> list[Line]\n"
            "\n"
            "A hexadecimal dump of the frame, 16 bytes a line (\"0000: 08 00 20 ...\").\n"
            "The lines have no position.")
        .def(
            "chars", [](Decoder& decoder, const py::handle& frame) { return decoder.decode(frame, kLinkTypeEthernet, NETSIFT_MODE_CHARS); },
            py::arg("frame"),
            "chars(frame) -> list[Line]\n"
            "\n"
            "A character dump of the frame, 48 bytes a line, \".\" for bytes that do not\n"
            "print. The lines have no position.")
        .def("close", &Decoder::close,
             "close() -> None\n"
             "\n"
             "Closes the library session now rather than when the Decoder is collected;\n"
             "decoding afterwards raises ValueError.")
        .def("__enter__", [](py::object self) { return self; }, "__enter__() -> Decoder")
        .def("__exit__", [](Decoder& decoder, const py::args&) { decoder.close(); },
             "__exit__(*exc_info) -> None\n\nCloses the session.")
        .def_property_readonly(
            "data_dir", [](const Decoder& decoder) { return decoder.settings().dataDir; },
            "The data folder as given (None: the library's own search).")
        .def_property_readonly(
            "detail", [](const Decoder& decoder) { return detailName(decoder.settings().detailLevel); },
            "\"summary\", \"normal\" or \"full\".")
        .def_property_readonly("titles", [](const Decoder& decoder) { return decoder.settings().titles; }, "Banners around layer titles.")
        .def_property_readonly("separators", [](const Decoder& decoder) { return decoder.settings().separators; }, "Blank lines between layers, and the separator fields.")
        .def_property_readonly("payload", [](const Decoder& decoder) { return decoder.settings().payload; }, "The data behind the headers.")
        .def_property_readonly("width", [](const Decoder& decoder) { return decoder.settings().width; }, "Most characters in one line.")
        .def_property_readonly("max_lines", [](const Decoder& decoder) { return decoder.settings().maxLines; }, "Most lines for one frame.")
        .def_property_readonly("closed", &Decoder::closed, "True after close().")
        .def("__repr__", [](const Decoder& decoder) -> std::string {
            const DecoderSettings& s = decoder.settings();
            // Writes Python's spelling of the booleans, so the repr reads as a constructor call.
            auto flag = [](bool on) { return on ? "True" : "False"; };
            return "Decoder(" + std::string(py::repr(s.dataDir)) + ", detail=\"" + detailName(s.detailLevel) +
                   "\", titles=" + flag(s.titles) + ", separators=" + flag(s.separators) +
                   ", payload=" + flag(s.payload) + ", width=" + std::to_string(s.width) +
                   ", max_lines=" + std::to_string(s.maxLines) + ")" + (decoder.closed() ? " (closed)" : "");
        });
}

}  // namespace netsift_py
