"""The package as a user meets it: importing it, and the frames of other link types."""

from __future__ import annotations

import importlib.util
import json
import platform
import subprocess
import sys
from pathlib import Path

import pytest

import netsift
from conftest import REPOSITORY, SAMPLE_FRAMES, Record, run_siftcap, write_pcap


def test_importing_says_nothing_and_leaves_the_current_folder(tmp_path):
    # The library's load-time set-up reads data files from the current folder and
    # complains on standard error about missing ones; an empty folder shows whether
    # the import keeps it quiet.
    script = "import os, netsift; print(os.getcwd()); print(netsift.library_version())"
    result = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    assert result.stdout.splitlines() == [str(tmp_path), netsift.library_version()]


# An interpreter whose packages lack what the build imports (pyenv's python3, a venv made
# without Debian's packages): pip stops before building, with one line that names it.
@pytest.mark.parametrize("lent, missing", [
    ((), "setuptools and pybind11"),
    (("setuptools", "pkg_resources", "_distutils_hack", "wheel"), "pybind11"),
])
def test_installing_with_an_interpreter_without_pybind11_fails_in_one_line(tmp_path, lent, missing):
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", str(tmp_path / "venv")], check=True)
    python = tmp_path / "venv" / "bin" / "python"
    site = Path(subprocess.run([str(python), "-c", "import sysconfig; print(sysconfig.get_path('purelib'))"],
                               check=True, capture_output=True, text=True).stdout.strip())
    for name in lent:  # this interpreter's own copies of the packages, lent one by one
        spec = importlib.util.find_spec(name)
        source = Path(spec.submodule_search_locations[0]) if spec.submodule_search_locations else Path(spec.origin)
        (site / source.name).symlink_to(source)
    result = subprocess.run([sys.executable, "-m", "pip", "--python", str(python), "install", "--no-build-isolation",
                             "--no-index", str(REPOSITORY / "bindings" / "python")],
                            capture_output=True, text=True)
    assert result.returncode != 0
    output = result.stdout + result.stderr
    ours = [line.strip() for line in output.splitlines() if line.strip().startswith("netsift:")]
    assert ours == [f"netsift: {python} (Python {platform.python_version()}) has no {missing} to build with: "
                    "make the venv from Debian's interpreter with its packages, "
                    "/usr/bin/python3 -m venv --system-site-packages venv, after tools/install-deps.sh "
                    "(or install setuptools, wheel and pybind11 into this one)"], output
    assert "Traceback" not in output and "ModuleNotFoundError" not in output, output


IP_PACKET = SAMPLE_FRAMES["smtp"][14:]
# The SMTP frame's IP packet behind each link header, and where the packet begins.
LINK_FRAMES = [
    pytest.param(netsift.LINKTYPE_RAW, b"", id="raw"),
    pytest.param(netsift.LINKTYPE_IPV4, b"", id="ipv4"),
    pytest.param(netsift.LINKTYPE_LINUX_SLL, bytes.fromhex("0000 0001 0006 080020070D63 0000 0800"), id="sll"),
    pytest.param(netsift.LINKTYPE_LINUX_SLL2, bytes.fromhex("0800 0000 00000001 0001 00 06 080020070D63 0000"),
                 id="sll2"),
    pytest.param(netsift.LINKTYPE_NULL, (2).to_bytes(4, sys.byteorder), id="null"),
    pytest.param(netsift.LINKTYPE_LOOP, (2).to_bytes(4, "big"), id="loop"),
]


@pytest.mark.parametrize("link_type, header", LINK_FRAMES)
def test_other_link_types_show_the_network_layer_at_its_place_in_the_captured_bytes(data_dir, link_type, header):
    # Without the payload: a data line's text holds its offset in the frame.
    decoder = netsift.Decoder(data_dir, detail="summary", titles=False, separators=False, payload=False)
    behind_ethernet = [line for line in decoder.decode(SAMPLE_FRAMES["smtp"]) if line.layer_name != "MAC"]
    frame = header + IP_PACKET
    lines = decoder.decode(frame, link_type=link_type)
    network = lines[len(lines) - len(behind_ethernet):]
    assert [line.text for line in network] == [line.text for line in behind_ethernet]
    assert [line.offset - len(header) for line in network] == [line.offset - 14 for line in behind_ethernet]
    source = next(line for line in network if line.field == "Source address")
    assert source.bytes(frame) == bytes([192, 9, 200, 25])


# A link type the data files do not describe: the frame is shown as data, a note naming
# the link type (as libpcap names it, when it does) and then the hex dump.
UNDESCRIBED = [
    pytest.param(105, "LINK  link type 105 (IEEE802_11) not decoded", id="802.11"),
    pytest.param(147, "LINK  link type 147 not decoded", id="user0"),
    pytest.param(65535, "LINK  link type 65535 not decoded", id="largest"),
]


@pytest.mark.parametrize("link_type, note", UNDESCRIBED)
def test_a_link_type_the_data_files_do_not_describe_is_shown_as_data(data_dir, link_type, note):
    decoder = netsift.Decoder(data_dir)
    dump = [line.text for line in decoder.hex(IP_PACKET)]
    assert len(dump) > 2
    lines = decoder.decode(IP_PACKET, link_type=link_type)
    assert [line.text for line in lines] == [note] + dump
    assert all(line.offset is None and line.field is None for line in lines)
    assert lines[0].to_dict() == {"text": note}
    summary = decoder.summary(IP_PACKET, link_type=link_type)
    assert summary.to_dict() == {"text": note} and summary.offset is None
    # The note counts among the lines and is cut to the width, as every line is; the
    # decoder keeps its own line limit for the next frame.
    short = netsift.Decoder(data_dir, max_lines=3)
    assert [line.text for line in short.decode(IP_PACKET, link_type=link_type)] == [note] + dump[:2]
    assert len(short.decode(IP_PACKET, link_type=netsift.LINKTYPE_RAW)) == 3
    assert [line.text for line in netsift.Decoder(data_dir, max_lines=1).decode(IP_PACKET, link_type=link_type)] \
        == [note]
    assert netsift.Decoder(data_dir, width=12).summary(IP_PACKET, link_type=link_type).text == note[:12]
    with pytest.raises(ValueError):
        decoder.decode(IP_PACKET, link_type=-1)


@pytest.mark.parametrize("options, settings, mode", [
    ([], dict(width=60), "decode"),
    (["--max-lines", "4", "--width", "30"], dict(max_lines=4, width=30), "decode"),
    (["-s"], dict(), "summary"),
])
def test_frames_of_an_undescribed_link_type_come_out_as_siftcap_writes_them(siftcap, data_dir, tmp_path,
                                                                            options, settings, mode):
    capture = write_pcap(tmp_path / "radio.pcap", [Record(IP_PACKET), Record(IP_PACKET[:5], 1765000001)],
                         link_type=105)
    result = run_siftcap(siftcap, data_dir, "--json", *options, capture)
    assert result.returncode == 9, result.stderr
    decoder = netsift.Decoder(data_dir, **settings)
    assert [frame.to_dict(decoder, mode) for frame in netsift.read(capture)] == \
        [json.loads(line) for line in result.stdout.splitlines()]
