/*
 * Exposes captured frames to Python as the Frame class and turns their capture times into text or
 * datetimes. A CaptureTime is checked against calendar bounds: formatCaptureTime writes it as ISO
 * 8601 or as an out-of-range form, and Frame.time builds a UTC datetime from a cached epoch plus a
 * timedelta, or gives None where fitsDatetime fails. Frame.to_dict turns the mode name into a
 * library mode and has the given Decoder decode the Frame itself with the frame's link type. It
 * then builds the siftcap-style dict from the frame's fields and each resulting Line's lineToDict.
 */
#include "frame.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include <netsift/netsift.h>

#include "arguments.h"
#include "decoder.h"
#include "line.h"

namespace netsift_py {

namespace {

// The seconds from 0000-01-01T00:00:00Z, and from 0001-01-01 (the first a datetime
// holds), to 9999-12-31T23:59:59Z.
constexpr int64_t kFirstCalendarSecond = -62167219200;
constexpr int64_t kFirstDatetimeSecond = -62135596800;
constexpr int64_t kLastCalendarSecond = 253402300799;

// Both bounds are inclusive, and a fraction of 1000000 or more fails. For example, seconds equal
// to kLastCalendarSecond with 999999 microseconds passes, while kFirstCalendarSecond - 1 fails.
bool hasCalendarDate(CaptureTime time) {
    return time.microseconds < 1000000 && time.seconds >= kFirstCalendarSecond && time.seconds <= kLastCalendarSecond;
}

// None for a time a datetime cannot hold; seconds and microseconds still give it exactly.
py::object timeOf(const Frame& frame) {
    const CaptureTime time = frame.time;
    if (!time.fitsDatetime()) return py::none();
    // The epoch plus a timedelta reaches every date datetime holds, before 1970 too.
    static py::object* epoch = nullptr;
    static py::object* timedelta = nullptr;
    // The datetime module is imported on the first call only. Both objects are allocated on the
    // heap and never freed, so no destructor touches them after the interpreter is gone.
    if (!epoch) {
        py::module_ datetime = py::module_::import("datetime");
        epoch = new py::object(datetime.attr("datetime")(1970, 1, 1, py::arg("tzinfo") = datetime.attr("timezone").attr("utc")));
        timedelta = new py::object(datetime.attr("timedelta"));
    }
    // timedelta normalises mixed signs, so seconds -1 with microseconds 500000 gives half a second
    // before the epoch, 23:59:59.500000 on the previous day.
    return *epoch + (*timedelta)(py::arg("seconds") = time.seconds, py::arg("microseconds") = time.microseconds);
}

// The match is exact and case-sensitive; any other text raises ValueError quoting the value given.
uint8_t modeNamed(const std::string& mode) {
    if (mode == "decode") return NETSIFT_MODE_DECODE;
    if (mode == "hex") return NETSIFT_MODE_HEX;
    if (mode == "chars") return NETSIFT_MODE_CHARS;
    if (mode == "summary") return NETSIFT_MODE_SUMMARY;
    throw py::value_error("mode must be \"decode\", \"hex\", \"chars\" or \"summary\", not \"" + mode + "\"");
}

// The object siftcap --json writes for the frame (without "file", which siftcap adds only
// when it reads several inputs).
py::dict frameToDict(const py::object& self, Decoder& decoder, const py::object& mode) {
    const Frame& frame = self.cast<const Frame&>();
    // The mode is checked before anything is decoded, so a bad mode costs no decode and leaves the
    // decoder untouched.
    const uint8_t requestMode = modeNamed(textArgument("mode", mode));
    const size_t captured = static_cast<size_t>(PyBytes_GET_SIZE(frame.data.ptr()));
    // The Frame itself is passed, not its bytes, and its own link type is given explicitly rather
    // than a negative value.
    py::list lines = decoder.decode(self, frame.linkType, requestMode);

    py::dict object;
    object["frame"] = frame.number;
    object["time"] = formatCaptureTime(frame.time);
    object["length"] = captured;
    // Only a cut frame gets this key; for example, 96 captured bytes of a 1514-byte frame gives
    // original_length 1514.
    if (frame.originalLength > captured) object["original_length"] = frame.originalLength;
    // A frame longer than one request is decoded over its first part, so 70000 captured bytes give
    // decoded_length 65535 next to length 70000.
    if (captured > kMaxRequestFrame) object["decoded_length"] = kMaxRequestFrame;
    // A summary decode's first line becomes "summary"; when there are no lines, the key is left
    // out.
    if (requestMode == NETSIFT_MODE_SUMMARY && !lines.empty()) object["summary"] = lines[0].attr("text");
    py::list lineObjects(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) lineObjects[i] = lineToDict(lines[i]);
    object["lines"] = lineObjects;
    return object;
}

}  // namespace

// This narrows hasCalendarDate to year 1 onward. Seconds from kFirstCalendarSecond up to
// kFirstDatetimeSecond - 1 (year 0) still format as a date, but Frame.time gives None for them.
bool CaptureTime::fitsDatetime() const { return hasCalendarDate(*this) && seconds >= kFirstDatetimeSecond; }

std::string formatCaptureTime(CaptureTime time) {
    char text[64];
    std::tm parts{};
    const time_t whole = static_cast<time_t>(time.seconds);
    // A failing gmtime_r also takes the fallback, so a time_t that cannot hold the seconds never
    // reaches the date format.
    if (!hasCalendarDate(time) || !gmtime_r(&whole, &parts)) {
        // %06 is a minimum width, so seconds 10 with microseconds 1000000 prints as
        // out-of-range:10.1000000, keeping the file's numbers exactly.
        std::snprintf(text, sizeof text, "out-of-range:%" PRId64 ".%06" PRIu32, time.seconds, time.microseconds);
        return text;
    }
    // Four digits of year, years before 1000 included, as ISO 8601 writes them.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06" PRIu32 "Z", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, time.microseconds);
    return text;
}

// No constructor is bound, so Frame objects come only from C++ code that creates them.
void bindFrame(py::module_& module) {
    py::class_<Frame>(module, "Frame",
                      "One frame read from a capture by netsift.read().\n"
                      "\n"
                      "A Frame is accepted wherever frame bytes are (Decoder.decode, hex, chars,\n"
                      "Line.bytes); bytes(frame) and len(frame) give its captured bytes.")
        .def_property_readonly(
            "number", [](const Frame& frame) { return frame.number; },
            "Its place in the file, from 1; frames a filter left out are counted too.")
        .def_property_readonly("time", &timeOf,
                               "The capture time, a datetime in UTC with microseconds; None for a stamp\n"
                               "a datetime cannot hold (outside the years 1 to 9999, or a fraction of a\n"
                               "second or more), which seconds and microseconds still give.")
        .def_property_readonly(
            "seconds", [](const Frame& frame) { return frame.time.seconds; },
            "The capture time's whole seconds since 1970-01-01 UTC (negative before).")
        .def_property_readonly(
            "microseconds", [](const Frame& frame) { return frame.time.microseconds; },
            "The capture time's microseconds within its second: 0 to 999999, or more\n"
            "where the file holds an impossible fraction (time is None then).")
        .def_property_readonly(
            "data", [](const Frame& frame) { return frame.data; }, "The captured bytes.")
        .def_property_readonly(
            "original_length", [](const Frame& frame) { return frame.originalLength; },
            "The frame's length on the wire; larger than len(data) when the capture cut it.")
        .def_property_readonly(
            "link_type", [](const Frame& frame) { return frame.linkType; },
            "The capture's link type as a LINKTYPE_ number (LINKTYPE_ETHERNET, ...).")
        .def("to_dict", &frameToDict, py::arg("decoder"), py::arg("mode") = "decode",
             "to_dict(decoder, mode=\"decode\") -> dict\n"
             "\n"
             "The object siftcap --json writes for this frame with the same settings:\n"
             "frame, time, length, original_length when the capture cut the frame,\n"
             "decoded_length when it is longer than one request, summary in mode\n"
             "\"summary\", and the lines of decoder (mode \"decode\", \"hex\" and \"chars\"\n"
             "for the dumps, or \"summary\" for the one summary line).")
        .def("__bytes__", [](const Frame& frame) { return frame.data; }, "__bytes__() -> bytes\n\nThe captured bytes.")
        .def("__len__", [](const Frame& frame) { return PyBytes_GET_SIZE(frame.data.ptr()); },
             "__len__() -> int\n\nThe captured length.")
        .def("__repr__", [](const Frame& frame) {
            // For example, a 96-byte capture of a 1514-byte Ethernet frame numbered 3 reads <Frame
            // 3, TIME, 96 bytes of 1514, link type 1>.
            std::string text = "<Frame " + std::to_string(frame.number) + ", " +
                               formatCaptureTime(frame.time) + ", " +
                               std::to_string(PyBytes_GET_SIZE(frame.data.ptr())) + " bytes";
            // The " of N" part appears only when the capture cut the frame.
            if (frame.originalLength > static_cast<uint64_t>(PyBytes_GET_SIZE(frame.data.ptr())))
                text += " of " + std::to_string(frame.originalLength);
            return text + ", link type " + std::to_string(frame.linkType) + ">";
        });
}

}  // namespace netsift_py
