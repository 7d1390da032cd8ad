"""Decoder: the lines of the reviewed frames, their positions, the dumps and bad input."""

from __future__ import annotations

import re

import pytest

import netsift
from conftest import GOLDEN_FRAMES, REPOSITORY, SAMPLE_FRAMES

GOLDEN_DIR = REPOSITORY / "tests" / "golden" / "expected"

# The golden files' suffixes and the Decoder settings of the request that made them.
SWITCHES = {
    "level1": dict(detail="summary"),
    "level2": dict(detail="normal"),
    "level4": dict(detail="full"),
    "titles-off": dict(titles=False),
    "separators-off": dict(separators=False),
    "titles-separators-off": dict(titles=False, separators=False),
    "payload-off": dict(payload=False),
    "width30": dict(width=30),
    "limit12": dict(max_lines=12),
}


def golden_cases():
    cases = []
    for path in sorted(GOLDEN_DIR.glob("*.txt")):
        if path.stem == "summary":  # every frame's summary line, in a file of its own
            continue
        frame = max((name for name in GOLDEN_FRAMES if path.stem.startswith(name + "-")), key=len)
        cases.append(pytest.param(frame, path.stem[len(frame) + 1:], path, id=path.stem))
    return cases


def test_the_sample_frames_give_the_lines_siftshow_prints(data_dir):
    # siftshow's request: every switch on, normal detail, 55 characters, 255 lines.
    decoder = netsift.Decoder(data_dir, width=55)
    printed = "".join("\n\n" + "".join(line.text + "\n" for line in decoder.decode(SAMPLE_FRAMES[name]))
                      for name in ("smtp", "snmp"))
    expected = (REPOSITORY / "tests" / "siftshow" / "expected" / "siftshow.txt").read_text(encoding="latin-1")
    assert printed == expected.split("\n", 1)[1]


@pytest.mark.parametrize("frame, switches, path", golden_cases())
def test_reviewed_frames_decode_as_reviewed(data_dir, frame, switches, path):
    settings = dict(width=55) | SWITCHES[switches]
    lines = netsift.Decoder(data_dir, **settings).decode(GOLDEN_FRAMES[frame])
    assert "".join(line.text + "\n" for line in lines) == path.read_text(encoding="latin-1")


def test_detail_levels_by_number_and_by_name_are_the_same_request(data_dir):
    frame = GOLDEN_FRAMES["ip-record-route"]
    for number, name in ((1, "summary"), (2, "normal"), (4, "full")):
        assert netsift.Decoder(data_dir, detail=number).decode(frame) == \
            netsift.Decoder(data_dir, detail=name).decode(frame)
    assert netsift.Decoder(data_dir, detail=4).detail == "full"


def test_data_dir_none_finds_the_data_files_beside_the_library(data_dir):
    frame = SAMPLE_FRAMES["smtp"]
    assert netsift.Decoder().decode(frame) == netsift.Decoder(data_dir).decode(frame)


# --- positions ---

SMTP_FIELDS = [  # (the line's start, the bytes it describes)
    ("MAC   Destination", bytes.fromhex("0800 2009 4ED2")),
    ("MAC   Source", bytes.fromhex("0800 2007 0D63")),
    ("MAC   Type", bytes.fromhex("0800")),
    ("IP    Source address", bytes([192, 9, 200, 25])),
    ("IP    Dest. address", bytes([192, 9, 200, 26])),
    ("TCP   Dest. port", bytes.fromhex("0019")),
    ("DATA  Data   0/0054", b"MAIL From:<alice@example.org>\r\n"),
]


def test_positions_cut_out_the_fields_bytes(data_dir):
    frame = SAMPLE_FRAMES["smtp"]
    lines = netsift.Decoder(data_dir).decode(frame)
    for start, expected in SMTP_FIELDS:
        line = next(line for line in lines if line.text.startswith(start))
        assert line.bytes(frame) == expected, line
        assert line.layer_name == start.split()[0]
    flags = next(line for line in lines if line.text.startswith("IP    Don't fragment"))
    assert (flags.bytes(frame), flags.mask) == (b"\x00", 0x40)
    # The blank line before a layer shows no column; its layer's other lines name it.
    assert [line.layer_name for line in lines if line.text == ""] == ["IP", "TCP"]


FIELD_CASES = [  # (frame, settings, the line's start, its field and value)
    ("smtp", {}, "MAC   Destination", "Destination", "08.00.20.09.4E.D2 (mailhost)"),
    ("smtp", {}, "DATA  Data   0/0054", "Data   0/0054", "MAIL From:<alice@example.org>.."),
    ("smtp", {}, "MAC   ****", None, None),                    # a banner
    ("smtp", {}, "MAC   ", None, None),                        # the layer column alone
    ("smtp", dict(max_lines=12), "IP    Total length", "Total length", "71"),  # before the marker
    ("smtp", dict(width=20), "MAC   Destination", None, None),  # cut inside the name column
    ("icmp-unreachable", {}, "ICMP  Orig. datagram", "Orig. datagram", ""),  # a heading
]


@pytest.mark.parametrize("frame, settings, start, field, value", FIELD_CASES)
def test_field_lines_split_into_name_and_value(data_dir, frame, settings, start, field, value):
    lines = netsift.Decoder(data_dir, **(dict(width=55) | settings)).decode(GOLDEN_FRAMES[frame])
    line = next(line for line in lines if line.text.startswith(start) and (len(start) > 6 or line.text == start))
    assert (line.field, line.value) == (field, value)
    assert line.to_dict().get("field") == field and line.to_dict().get("value") == value


def test_blank_lines_and_dumps_have_no_field(data_dir):
    decoder = netsift.Decoder(data_dir)
    frame = SAMPLE_FRAMES["smtp"]
    for line in [line for line in decoder.decode(frame) if line.text == ""] + decoder.hex(frame):
        assert (line.field, line.value) == (None, None)


HEX_VALUE = re.compile(r"^[0-9A-F]{2}(\.[0-9A-F]{2})+$")  # two bytes or more: "64" may be decimal
ADDRESS_VALUE = re.compile(r"^\d{1,3}(\.\d{1,3}){3}$")


@pytest.mark.parametrize("name", sorted(GOLDEN_FRAMES))
def test_values_shown_in_hex_or_as_addresses_are_the_bytes_at_the_position(data_dir, name):
    frame = GOLDEN_FRAMES[name]
    checked = 0
    for line in netsift.Decoder(data_dir, detail="full").decode(frame):
        assert 0 <= line.offset < len(frame), line
        value = line.text[21:].split(" ")[0]
        if line.mask != 0xFF or line.length == 0:
            continue
        if HEX_VALUE.match(value) and len(value) == 3 * line.length - 1:
            assert line.bytes(frame).hex(".").upper() == value, line
            checked += 1
        elif ADDRESS_VALUE.match(value) and line.length == 4:
            assert ".".join(map(str, line.bytes(frame))) == value, line
            checked += 1
    assert checked >= 2


def test_a_frame_object_and_its_bytes_decode_alike(data_dir, tmp_path):
    from conftest import Record, write_pcap
    capture = write_pcap(tmp_path / "one.pcap", [Record(SAMPLE_FRAMES["snmp"])])
    frame = next(iter(netsift.read(capture)))
    decoder = netsift.Decoder(data_dir)
    lines = decoder.decode(frame)
    assert lines == decoder.decode(frame.data) == decoder.decode(bytearray(frame.data)) \
        == decoder.decode(memoryview(frame.data))
    assert [line.bytes(frame) for line in lines] == [line.bytes(frame.data) for line in lines]


# --- summaries ---

def test_summaries_are_the_reviewed_lines(data_dir):
    decoder = netsift.Decoder(data_dir)
    reviewed = (GOLDEN_DIR / "summary.txt").read_text(encoding="latin-1").splitlines()
    assert len(reviewed) == len(GOLDEN_FRAMES)
    for entry in reviewed:
        name, text = entry[:31].rstrip(), entry[31:]
        line = decoder.summary(GOLDEN_FRAMES[name])
        assert line.text == text, name
        # The position is that of the protocol the line names; a summary has no field.
        assert line.layer_name == text[:5].rstrip()
        assert 0 <= line.offset and line.offset + line.length <= len(GOLDEN_FRAMES[name])
        assert (line.field, line.value) == (None, None)
        assert line.to_dict() == {"text": text, "layer": line.layer, "offset": line.offset,
                                  "length": line.length, "mask": 255}


def test_a_summary_reads_the_frames_link_and_keeps_to_the_width(data_dir):
    smtp = SAMPLE_FRAMES["smtp"]
    whole = "TCP   192.9.200.25.2933 > 192.9.200.26.25(smtp): Flags ACK PSH, len 31"
    assert netsift.Decoder(data_dir).summary(smtp[14:], link_type=netsift.LINKTYPE_RAW).text == whole
    assert netsift.Decoder(data_dir, width=20).summary(smtp).text == whole[:20]
    assert netsift.Decoder(data_dir).summary(b"") is None


# --- dumps ---

def test_dumps_have_the_library_layout_and_no_position(data_dir):
    frame = SAMPLE_FRAMES["smtp"]
    decoder = netsift.Decoder(data_dir)
    hex_lines = decoder.hex(frame)
    assert [line.text for line in hex_lines[:2]] == [
        "0000: 08 00 20 09 4E D2 08 00 20 07 0D 63 08 00 45 00",
        "0016: 00 47 98 6F 00 00 3C 06 D5 FA C0 09 C8 19 C0 09",
    ]
    assert len(hex_lines) == (len(frame) + 15) // 16
    chars = decoder.chars(frame)
    assert [line.text for line in chars] == [
        "0000: .. .N... ..c..E..G.o..<............u..7....=..P.",
        "0048: ..$U..MAIL From:<alice@example.org>..",
    ]
    for line in hex_lines + chars:
        assert (line.layer, line.layer_name, line.offset, line.length, line.mask) == (None,) * 5
        with pytest.raises(ValueError, match="no position"):
            line.bytes(frame)
        assert line.to_dict() == {"text": line.text}


def test_an_empty_frame_gives_no_lines_and_a_long_one_its_first_65535_bytes(data_dir):
    decoder = netsift.Decoder(data_dir)
    assert decoder.decode(b"") == decoder.hex(b"") == []
    # 70000 bytes taken modulo 65536 would leave 4464, fewer than 255 lines of 48 show.
    long_frame = bytes(range(256)) * 274 + bytes(16)
    assert decoder.chars(long_frame) == decoder.chars(long_frame[:65535])
    assert len(decoder.chars(long_frame)) == 255


# --- bad input ---

# A wrong type is a TypeError and a number out of range a ValueError, each naming the
# setting, whatever the value (pybind11's own conversion raised RuntimeError for some).
@pytest.mark.parametrize("settings, error", [
    (dict(detail="verbose"), ValueError),
    (dict(detail=3), ValueError),
    (dict(detail=0), ValueError),
    (dict(detail=2**64), ValueError),
    (dict(detail=True), TypeError),
    (dict(detail=None), TypeError),
    (dict(detail=1.0), TypeError),
    (dict(width=0), ValueError),
    (dict(width=256), ValueError),
    (dict(width=2**64), ValueError),
    (dict(width=-2**70), ValueError),
    (dict(width="55"), TypeError),
    (dict(width=55.0), TypeError),
    (dict(max_lines=0), ValueError),
    (dict(max_lines=256), ValueError),
    (dict(max_lines=True), TypeError),
    (dict(titles="off"), TypeError),  # a non-empty str would read as True
    (dict(separators=None), TypeError),
    (dict(payload=1), TypeError),
])
def test_bad_settings_raise(data_dir, settings, error):
    with pytest.raises(error, match=next(iter(settings))):
        netsift.Decoder(data_dir, **settings)


@pytest.mark.parametrize("link_type, error", [
    (-1, ValueError),
    (65536, ValueError),  # a LINKTYPE_ number has 16 bits
    (2**40, ValueError),
    (2**64, ValueError),
    ("1", TypeError),
    (1.0, TypeError),
    (True, TypeError),
])
@pytest.mark.parametrize("method", ["decode", "summary"])
def test_a_bad_link_type_raises_naming_it(decoder, method, link_type, error):
    with pytest.raises(error, match="link_type"):
        getattr(decoder, method)(SAMPLE_FRAMES["smtp"], link_type=link_type)


@pytest.mark.parametrize("frame, error", [
    ("08 00 20", TypeError),
    (1514, TypeError),
    (None, TypeError),
    ([8, 0, 32], TypeError),
])
def test_frames_that_are_not_bytes_raise(decoder, frame, error):
    with pytest.raises(error):
        decoder.decode(frame)


def test_a_closed_decoder_raises(data_dir):
    with netsift.Decoder(data_dir) as decoder:
        assert decoder.decode(SAMPLE_FRAMES["smtp"])
    assert decoder.closed
    with pytest.raises(ValueError, match="closed"):
        decoder.decode(SAMPLE_FRAMES["smtp"])


def missing_folder(tmp_path):
    return tmp_path / "nowhere"


def empty_folder(tmp_path):
    return tmp_path


def folder_without_names(tmp_path):
    (tmp_path / "PROTOCOL.PTC").write_bytes((REPOSITORY / "build" / "native" / "bin" / "PROTOCOL.PTC").read_bytes())
    return tmp_path


@pytest.mark.parametrize("make_folder, named_file", [
    (missing_folder, "PROTOCOL.PTC"),
    (empty_folder, "PROTOCOL.PTC"),
    (folder_without_names, "SYSTEM.BIN"),
])
def test_a_data_folder_without_its_files_raises_naming_the_file(data_dir, tmp_path, make_folder, named_file):
    with pytest.raises(netsift.DataError) as raised:
        netsift.Decoder(make_folder(tmp_path))
    message = str(raised.value)
    assert named_file in message and "\n" not in message
