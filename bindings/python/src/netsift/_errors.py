"""The exceptions netsift raises (besides OSError, ValueError and TypeError)."""

from __future__ import annotations


class Error(Exception):
    """Base of the exceptions of netsift."""


class DataError(Error):
    """The library could not open a session: a data file is missing or damaged.

    The message is the library's, one line naming the file and what is wrong with it.
    """


class DecodeError(Error):
    """The library refused a request (a frame of a link type it does not decode is not
    refused: Decoder.decode and Decoder.summary show it as data)."""


class CaptureError(Error):
    """A file is not a pcap or pcapng capture, or it is cut or corrupt after its header.

    filename is the file's name as given; frame is the number the broken frame would
    have had (every frame before it has been given), or None when the file is not a
    capture at all.
    """

    def __init__(self, message: str, *, filename=None, frame: int | None = None):
        super().__init__(message)
        self.filename = filename
        self.frame = frame


class FilterError(Error, ValueError):
    """libpcap rejected a filter expression."""

    def __init__(self, message: str, *, filename=None):
        super().__init__(message)
        self.filename = filename


# Shown as netsift.X in tracebacks and help(), the name they are imported by.
for _error in (Error, DataError, DecodeError, CaptureError, FilterError):
    _error.__module__ = "netsift"
del _error
