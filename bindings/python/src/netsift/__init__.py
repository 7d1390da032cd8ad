"""NetSift for Python: frames in, readable lines with their bytes out.

    import netsift
    dec = netsift.Decoder()
    for frame in netsift.read("capture.pcapng", filter="tcp port 25"):
        for line in dec.decode(frame):
            print(line.text, line.bytes(frame).hex(" ") if line.offset is not None else "")

Decoder decodes one frame into Lines (field by field, or as a hex or character dump)
or into one summary Line; read() opens a pcap or pcapng capture and gives its Frames;
Frame.to_dict() is the object siftcap --json writes. See docs/python.md.
"""

from ._errors import CaptureError, DataError, DecodeError, Error, FilterError

# Loading the library reads the current folder's data files for its fixed exports, but a
# missing file is only reported when a fixed export is called, which this module never
# does: sessions name their folder themselves.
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
