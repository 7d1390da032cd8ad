"""NetSift for Python: frames in, readable lines with their bytes out.

    import netsift
    dec = netsift.Decoder()
    for frame in netsift.read("capture.pcapng", filter="tcp port 25"):
        for line in dec.decode(frame):
            print(line.text, line.bytes(frame).hex(" ") if line.offset is not None else "")

Decoder decodes one frame into Lines (field by field, or as a hex or character dump);
read() opens a pcap or pcapng capture and gives its Frames; Frame.to_dict() is the
object siftcap --json writes. See docs/python.md.
"""

import os as _os

from ._errors import CaptureError, DataError, DecodeError, Error, FilterError

try:
    from ._location import DATA_DIR as _DATA_DIR
except ImportError:  # a tree not built by setup.py
    _DATA_DIR = None


def _enter_data_folder():
    """Loading the library runs its process-wide set-up for the fixed exports, which
    reads the data files from the current folder and reports each missing one on
    standard error. Sessions do not use that set-up; loading the library from inside its
    data folder keeps it quiet. Returns a handle on the folder to come back to, or None."""
    if not _DATA_DIR or not _os.path.isfile(_os.path.join(_DATA_DIR, "PROTOCOL.PTC")):
        return None
    try:
        home = _os.open(".", _os.O_RDONLY)
    except OSError:
        return None
    try:
        _os.chdir(_DATA_DIR)
    except OSError:
        _os.close(home)
        return None
    return home


_home = _enter_data_folder()
try:
    from ._core import (
        LINKTYPE_ETHERNET,
        LINKTYPE_IPV4,
        LINKTYPE_IPV6,
        LINKTYPE_LINUX_SLL,
        LINKTYPE_LINUX_SLL2,
        LINKTYPE_LOOP,
        LINKTYPE_NULL,
        LINKTYPE_RAW,
        Capture,
        Decoder,
        Frame,
        Line,
        library_version,
        read,
    )
finally:
    if _home is not None:
        _os.fchdir(_home)
        _os.close(_home)
    del _home

__version__ = "1.0.0"

__all__ = [
    "Capture",
    "CaptureError",
    "DataError",
    "DecodeError",
    "Decoder",
    "Error",
    "FilterError",
    "Frame",
    "LINKTYPE_ETHERNET",
    "LINKTYPE_IPV4",
    "LINKTYPE_IPV6",
    "LINKTYPE_LINUX_SLL",
    "LINKTYPE_LINUX_SLL2",
    "LINKTYPE_LOOP",
    "LINKTYPE_NULL",
    "LINKTYPE_RAW",
    "Line",
    "library_version",
    "read",
]
