#include "frame.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include <netsift/netsift.h>

#include "decoder.h"
#include "line.h"

namespace netsift_py {

namespace {

py::object timeOf(const Frame& frame) {
    // The epoch plus a timedelta reaches every date datetime holds, before 1970 too.
    static py::object* epoch = nullptr;
    static py::object* timedelta = nullptr;
    if (!epoch) {
        py::module_ datetime = py::module_::import("datetime");
        epoch = new py::object(datetime.attr("datetime")(1970, 1, 1, py::arg("tzinfo") = datetime.attr("timezone").attr("utc")));
        timedelta = new py::object(datetime.attr("timedelta"));
    }
    return *epoch + (*timedelta)(py::arg("seconds") = frame.seconds, py::arg("microseconds") = frame.microseconds);
}

uint8_t modeNamed(const std::string& mode) {
    if (mode == "decode") return NETSIFT_MODE_DECODE;
    if (mode == "hex") return NETSIFT_MODE_HEX;
    if (mode == "chars") return NETSIFT_MODE_CHARS;
    if (mode == "summary") return NETSIFT_MODE_SUMMARY;
    throw py::value_error("mode must be \"decode\", \"hex\", \"chars\" or \"summary\", not \"" + mode + "\"");
}

// The object siftcap --json writes for the frame (without "file", which siftcap adds only
// when it reads several inputs).
py::dict frameToDict(const py::object& self, Decoder& decoder, const std::string& mode) {
    const Frame& frame = self.cast<const Frame&>();
    const uint8_t requestMode = modeNamed(mode);
    const size_t captured = static_cast<size_t>(PyBytes_GET_SIZE(frame.data.ptr()));
    py::list lines = decoder.decode(self, frame.linkType, requestMode);

    py::dict object;
    object["frame"] = frame.number;
    object["time"] = formatCaptureTime(frame.seconds, frame.microseconds);
    object["length"] = captured;
    if (frame.originalLength > captured) object["original_length"] = frame.originalLength;
    if (captured > kMaxRequestFrame) object["decoded_length"] = kMaxRequestFrame;
    if (requestMode == NETSIFT_MODE_SUMMARY && !lines.empty()) object["summary"] = lines[0].attr("text");
    py::list lineObjects(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) lineObjects[i] = lineToDict(lines[i]);
    object["lines"] = lineObjects;
    return object;
}

}  // namespace

std::string formatCaptureTime(int64_t seconds, int32_t microseconds) {
    char text[64];
    std::tm parts{};
    const time_t whole = static_cast<time_t>(seconds);
    long micros = microseconds;
    if (micros < 0 || micros > 999999) micros = 0;
    if (!gmtime_r(&whole, &parts)) {
        std::snprintf(text, sizeof text, "%lld.%06ld", static_cast<long long>(seconds), micros);
        return text;
    }
    char date[40];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text, sizeof text, "%s.%06ldZ", date, micros);
    return text;
}

void bindFrame(py::module_& module) {
    py::class_<Frame>(module, "Frame",
                      "One frame read from a capture by netsift.read().\n"
                      "\n"
                      "A Frame is accepted wherever frame bytes are (Decoder.decode, hex, chars,\n"
                      "Line.bytes); bytes(frame) and len(frame) give its captured bytes.")
        .def_property_readonly(
            "number", [](const Frame& frame) { return frame.number; },
            "Its place in the file, from 1; frames a filter left out are counted too.")
        .def_property_readonly("time", &timeOf, "The capture time (datetime in UTC, microseconds).")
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
            std::string text = "<Frame " + std::to_string(frame.number) + ", " +
                               formatCaptureTime(frame.seconds, frame.microseconds) + ", " +
                               std::to_string(PyBytes_GET_SIZE(frame.data.ptr())) + " bytes";
            if (frame.originalLength > static_cast<uint64_t>(PyBytes_GET_SIZE(frame.data.ptr())))
                text += " of " + std::to_string(frame.originalLength);
            return text + ", link type " + std::to_string(frame.linkType) + ">";
        });
}

}  // namespace netsift_py
