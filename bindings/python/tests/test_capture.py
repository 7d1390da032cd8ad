"""netsift.read: pcap and pcapng through libpcap, filters, faults; Frame.to_dict against
the JSON that siftcap writes for the same file."""

from __future__ import annotations

import json
from datetime import datetime, timedelta, timezone

import pytest

import netsift
from conftest import GOLDEN_FRAMES, SAMPLE_FRAMES, Record, run_siftcap, write_pcap, write_pcapng

SMTP, SNMP = SAMPLE_FRAMES["smtp"], SAMPLE_FRAMES["snmp"]

RECORDS = [
    Record(SMTP, 1765000000, 123456),
    Record(SNMP, 1765000001, 999999),
    Record(SMTP[:40], 1765000002, 0, original_length=len(SMTP)),  # cut by the capture
    Record(b"", 0, 1),                                            # nothing captured
]

WRITERS = {
    "pcap": lambda path, records: write_pcap(path, records),
    "pcap-ns": lambda path, records: write_pcap(path, records, nanoseconds=True),
    "pcap-big-endian": lambda path, records: write_pcap(path, records, byte_order=">"),
    "pcapng": lambda path, records: write_pcapng(path, records),
    "pcapng-ns": lambda path, records: write_pcapng(path, records, resolution=9),
}


@pytest.mark.parametrize("kind", WRITERS)
def test_frames_come_out_as_the_file_holds_them(tmp_path, kind):
    capture = WRITERS[kind](tmp_path / f"four.{kind}", RECORDS)
    frames = list(netsift.read(capture))
    assert [(f.number, f.data, f.original_length, f.link_type, len(f)) for f in frames] == [
        (n, r.data, r.wire_length, netsift.LINKTYPE_ETHERNET, len(r.data)) for n, r in enumerate(RECORDS, 1)]
    assert [f.time for f in frames] == [
        datetime.fromtimestamp(r.seconds, timezone.utc).replace(microsecond=r.microseconds) for r in RECORDS]
    assert bytes(frames[0]) == SMTP


# Stamps at and past the edges: a pcap record's seconds and fraction are unsigned 32-bit
# fields, pcapng's seconds reach 64 bits with the interface's offset. Each: the file, then
# per frame (seconds, microseconds, time as to_dict writes it; None where a datetime
# cannot hold it).
INT64_MIN, INT64_MAX = -2**63, 2**63 - 1
EDGE_STAMPS = {
    "pcap": (lambda path: write_pcap(path, [
        Record(SMTP, 2**31 - 1),                       # the last second a signed field reaches
        Record(SMTP, 2177452800),                      # 2039: libpcap's signed seconds said 1902
        Record(SMTP, 2**32 - 1, 999999),               # the last second the field holds
        Record(SMTP, 2**32 - 1, fraction=2**32 - 1),   # all ones
        Record(SMTP, 5, 1000000),                      # a fraction of a whole second
    ]), [
        (2**31 - 1, 0, "2038-01-19T03:14:07.000000Z"),
        (2177452800, 0, "2039-01-01T00:00:00.000000Z"),
        (2**32 - 1, 999999, "2106-02-07T06:28:15.999999Z"),
        (2**32 - 1, 2**32 - 1, None, "out-of-range:4294967295.4294967295"),
        (5, 1000000, None, "out-of-range:5.1000000"),
    ]),
    "pcap-ns": (lambda path: write_pcap(path, [
        Record(SMTP, 2**32 - 1, fraction=999999999),
        Record(SMTP, 2**32 - 1, fraction=2**32 - 1),
    ], nanoseconds=True), [
        (2**32 - 1, 999999, "2106-02-07T06:28:15.999999Z"),
        (2**32 - 1, 4294967, None, "out-of-range:4294967295.4294967"),
    ]),
    "pcapng-offset-min": (lambda path: write_pcapng(path, [Record(SMTP, 0), Record(SMTP, 1, 5)], offset=INT64_MIN), [
        (INT64_MIN, 0, None, "out-of-range:-9223372036854775808.000000"),
        (INT64_MIN + 1, 5, None, "out-of-range:-9223372036854775807.000005"),
    ]),
    "pcapng-offset-max": (lambda path: write_pcapng(path, [Record(SMTP, 0)], offset=INT64_MAX), [
        (INT64_MAX, 0, None, "out-of-range:9223372036854775807.000000"),
    ]),
    # The first and last seconds of a datetime, and the calendar's years just outside it.
    "pcapng-year-1": (lambda path: write_pcapng(path, [Record(SMTP, 0), Record(SMTP, 1)], offset=-62135596801), [
        (-62135596801, 0, None, "0000-12-31T23:59:59.000000Z"),
        (-62135596800, 0, "0001-01-01T00:00:00.000000Z"),
    ]),
    "pcapng-year-9999": (lambda path: write_pcapng(path, [Record(SMTP, 253402300799, 999999), Record(SMTP, 253402300800)]), [
        (253402300799, 999999, "9999-12-31T23:59:59.999999Z"),
        (253402300800, 0, None, "out-of-range:253402300800.000000"),
    ]),
}


@pytest.mark.parametrize("kind", EDGE_STAMPS)
def test_every_stamp_gives_one_time_in_every_form(data_dir, tmp_path, kind):
    make, expected = EDGE_STAMPS[kind]
    decoder = netsift.Decoder(data_dir, detail="summary")
    frames = list(netsift.read(make(tmp_path / kind)))
    assert [(f.seconds, f.microseconds, f.to_dict(decoder, "summary")["time"]) for f in frames] == [
        (seconds, micros, text[-1]) for seconds, micros, *text in expected]
    for frame, (seconds, micros, *text) in zip(frames, expected):
        if len(text) == 2:  # no datetime for it
            assert frame.time is None
        else:
            epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
            assert frame.time == epoch + timedelta(seconds=seconds, microseconds=micros)
            assert frame.time.isoformat(timespec="microseconds").replace("+00:00", "Z") == text[0]
        assert text[-1] in repr(frame)


def test_a_filter_passes_frames_under_their_numbers_in_the_file(tmp_path):
    capture = write_pcapng(tmp_path / "mixed.pcapng", [Record(f) for f in (SMTP, SNMP, SMTP, SNMP)])
    assert [f.number for f in netsift.read(capture, filter="udp port 161")] == [2, 4]
    assert [f.number for f in netsift.read(capture, filter="tcp port 25")] == [1, 3]
    assert [f.number for f in netsift.read(str(capture), filter="arp")] == []


@pytest.mark.parametrize("link_type, expected", [
    (12, netsift.LINKTYPE_RAW),  # libpcap reads raw IP as its DLT_RAW; the frame keeps pcap's number
    (101, netsift.LINKTYPE_RAW),
    (113, netsift.LINKTYPE_LINUX_SLL),
    (276, netsift.LINKTYPE_LINUX_SLL2),
    (0, netsift.LINKTYPE_NULL),
])
def test_frames_carry_the_captures_link_type(tmp_path, link_type, expected):
    capture = write_pcap(tmp_path / "link.pcap", [Record(SMTP[14:])], link_type=link_type)
    with netsift.read(capture) as frames:
        assert frames.link_type == expected
        assert [f.link_type for f in frames] == [expected]


# --- faults, each with siftcap's message for the same file ---

def siftcap_message(siftcap, data_dir, *arguments):
    result = run_siftcap(siftcap, data_dir, "--json", *arguments)
    message = result.stderr.strip().splitlines()[-1]
    assert message.startswith("siftcap: ")
    return result, message[len("siftcap: "):]


def test_a_missing_file_or_a_folder_raises_oserror(tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        netsift.read(tmp_path / "missing.pcap")
    assert raised.value.filename == tmp_path / "missing.pcap" or raised.value.filename == str(tmp_path / "missing.pcap")
    with pytest.raises(IsADirectoryError):
        netsift.read(tmp_path)


@pytest.mark.parametrize("content", [b"", b"frame 1, 85 bytes\n", b"\xd4\xc3\xb2"])
def test_a_file_that_is_not_a_capture_raises_naming_it(siftcap, data_dir, tmp_path, content):
    path = tmp_path / "notes.txt"
    path.write_bytes(content)
    result, message = siftcap_message(siftcap, data_dir, path)
    assert result.returncode == 5
    with pytest.raises(netsift.CaptureError) as raised:
        netsift.read(path)
    assert str(raised.value) == message and str(path) in message
    assert raised.value.frame is None


def test_a_cut_capture_gives_every_frame_before_the_cut_then_raises(siftcap, data_dir, tmp_path):
    path = write_pcap(tmp_path / "broken.pcap", [Record(SMTP), Record(SNMP), Record(SMTP)])
    path.write_bytes(path.read_bytes()[:-20])
    result, message = siftcap_message(siftcap, data_dir, path)
    assert result.returncode == 6
    frames = netsift.read(path)
    assert [next(frames).number, next(frames).number] == [1, 2]
    with pytest.raises(netsift.CaptureError) as raised:
        next(frames)
    assert (str(raised.value), raised.value.frame) == (message, 3)
    assert frames.closed and list(frames) == []


@pytest.mark.parametrize("filter, error", [
    (5, TypeError),
    (b"tcp", TypeError),
    ("tcp\0 or udp", ValueError),  # libpcap would read "tcp" alone
    ("tcp port \udc80", ValueError),  # no UTF-8 for a lone surrogate
])
def test_a_filter_that_is_not_text_raises(tmp_path, filter, error):
    path = write_pcap(tmp_path / "one.pcap", [Record(SMTP)])
    with pytest.raises(error, match="filter|surrogate"):
        netsift.read(path, filter=filter)


def test_a_bad_filter_raises_with_libpcaps_reason(siftcap, data_dir, tmp_path):
    path = write_pcap(tmp_path / "one.pcap", [Record(SMTP)])
    result, message = siftcap_message(siftcap, data_dir, "-f", "tcp port smtpx", path)
    assert result.returncode == 2
    with pytest.raises(netsift.FilterError) as raised:
        netsift.read(path, filter="tcp port smtpx")
    assert str(raised.value) == message
    assert isinstance(raised.value, ValueError)


# --- to_dict: the same objects siftcap --json writes ---

JSON_CASES = [  # (siftcap's options, the Decoder's settings, to_dict's mode)
    (["--width", "55"], dict(width=55), "decode"),
    (["--detail", "full", "--width", "255"], dict(detail="full"), "decode"),
    (["--detail", "summary", "--titles", "off", "--separators", "off", "--payload", "off", "--max-lines", "20",
      "--width", "255"], dict(detail=1, titles=False, separators=False, payload=False, max_lines=20), "decode"),
    (["--width", "30", "--max-lines", "12"], dict(width=30, max_lines=12), "decode"),
    (["-x"], dict(width=55), "hex"),
    (["-A", "--width", "55"], dict(width=55), "chars"),
    (["-s"], dict(), "summary"),
]


@pytest.fixture(scope="module")
def json_capture(tmp_path_factory):
    records = [Record(data, 1765000000 + i, i * 1000) for i, data in enumerate(GOLDEN_FRAMES.values())]
    records += [
        Record(SNMP[:64], 1765100000, 5, original_length=len(SNMP)),
        Record(b"", 1765100001, 6),
        Record(SMTP + bytes(70000), 1765100002, 7),  # more than one request carries
    ]
    return write_pcapng(tmp_path_factory.mktemp("json") / "golden.pcapng", records)


@pytest.mark.parametrize("options, settings, mode", JSON_CASES, ids=lambda value: " ".join(value) if isinstance(value, list) else None)
def test_to_dict_is_the_object_siftcap_writes(siftcap, data_dir, json_capture, options, settings, mode):
    result = run_siftcap(siftcap, data_dir, "--json", *options, json_capture)
    assert result.returncode == 0, result.stderr
    written = result.stdout.splitlines()
    decoder = netsift.Decoder(data_dir, **settings)
    ours = [frame.to_dict(decoder, mode) for frame in netsift.read(json_capture)]
    assert len(ours) == len(written) == len(GOLDEN_FRAMES) + 3
    for mine, theirs in zip(ours, written):
        assert mine == json.loads(theirs)
        if "\\u" not in theirs:  # the members in siftcap's order, spelled as siftcap spells them
            assert json.dumps(mine) == theirs


def test_to_dict_with_a_filter_numbers_frames_as_siftcap_does(siftcap, data_dir, json_capture):
    result = run_siftcap(siftcap, data_dir, "--json", "--detail", "1", "--width", "55", "-f", "icmp", json_capture)
    written = [json.loads(line) for line in result.stdout.splitlines()]
    decoder = netsift.Decoder(data_dir, detail="summary", width=55)
    assert [f.to_dict(decoder) for f in netsift.read(json_capture, filter="icmp")] == written
    assert len(written) >= 4


def test_to_dict_rejects_an_unknown_mode(data_dir, json_capture):
    frame = next(iter(netsift.read(json_capture)))
    with pytest.raises(ValueError, match="mode"):
        frame.to_dict(netsift.Decoder(data_dir), "binary")
    with pytest.raises(TypeError, match="mode"):
        frame.to_dict(netsift.Decoder(data_dir), 1)
