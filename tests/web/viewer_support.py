"""What the browser tests of the capture viewer share: a static file server on a free
port of 127.0.0.1, headless chromium under chromedriver, and waits on page conditions.

The runner (tools/test-web.sh) names the built site, the captures and siftcap:
  NETSIFT_WEB_SITE      the built page and module (build/wasm/web)
  NETSIFT_WEB_CAPTURES  the captures (tests/web/make_captures.py, bench/make_capture.py)
  NETSIFT_SIFTCAP       the native siftcap, whose JSON the page's lines are compared with
  NETSIFT_LIBRARY       the native library, for the frames siftcap does not decode
"""
import ctypes
import functools
import http.server
import json
import os
import pathlib
import struct
import subprocess
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

SITE = pathlib.Path(os.environ.get("NETSIFT_WEB_SITE", "build/wasm/web")).resolve()
CAPTURES = pathlib.Path(os.environ.get("NETSIFT_WEB_CAPTURES", "build/wasm/web-captures")).resolve()
SIFTCAP = os.environ.get("NETSIFT_SIFTCAP", "build/native/bin/siftcap")

# Long enough for a loaded machine; every wait ends as soon as its condition holds.
WAIT_SECONDS = 60


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class StaticServer:
    """Serves the site at /site/ and the captures at /captures/ from a folder of links."""

    def __init__(self):
        self._root = tempfile.TemporaryDirectory(prefix="netsift-web-")
        root = pathlib.Path(self._root.name)
        (root / "site").symlink_to(SITE, target_is_directory=True)
        (root / "captures").symlink_to(CAPTURES, target_is_directory=True)
        handler = functools.partial(_QuietHandler, directory=str(root))
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()
        self.base = "http://127.0.0.1:%d/" % self._server.server_address[1]

    def stop(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()
        self._root.cleanup()


def start_browser(width=1280, height=720):
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                     "--window-size=%d,%d" % (width, height)):
        options.add_argument(argument)
    binary = "/usr/lib/chromium/chromium"
    if os.path.exists(binary):  # the /usr/bin wrapper only adds flags for desktops
        options.binary_location = binary
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    set_viewport(driver, width, height)
    return driver


def set_viewport(driver, width, height):
    """Makes the page's viewport exactly width x height, whatever the window's frame takes."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})


def wait_for(driver, condition, what, timeout=WAIT_SECONDS):
    """Waits until condition(driver) is true; the failure names what was awaited."""
    return WebDriverWait(driver, timeout, poll_frequency=0.05).until(lambda d: condition(d), message=what)


def wait_for_script(driver, script, what, timeout=WAIT_SECONDS):
    return wait_for(driver, lambda d: d.execute_script(script), what, timeout)


def open_viewer(driver, server, query=""):
    """Loads the page and waits until it has settled: a capture open, an error, or idle."""
    driver.get(server.base + "site/index.html" + ("?" + query if query else ""))
    state = wait_for_script(
        driver, "const s = document.body.dataset.state; return s === 'ready' || s === 'error' || s === 'idle' ? s : null;",
        "the page settling after " + (query or "loading"))
    return state


# The page's width when its field is left alone.
PAGE_WIDTH = "60"


def siftcap_frames(capture, *switches):
    """siftcap's JSON objects for every frame of capture, with the switches given (and the
    page's width unless they name one), each line as the page gives it: siftcap's split of
    field lines into `field` and `value` is left out."""
    if "--width" not in switches:
        switches = ("--width", PAGE_WIDTH) + switches
    result = subprocess.run([SIFTCAP, "--json", *switches, str(capture)], capture_output=True, text=True)
    frames = [json.loads(line) for line in result.stdout.splitlines()]
    for frame in frames:
        for line in frame["lines"]:
            line.pop("field", None)
            line.pop("value", None)
    return frames


# The page's lines as siftcap's JSON shows them: text, then the position when there is one.
SHOWN_LINES = """
return Array.from(document.querySelectorAll('#lines .line')).map((e) => {
  const line = {text: e.textContent};
  if (e.dataset.offset !== undefined) {
    line.layer = Number(e.dataset.layer);
    line.offset = Number(e.dataset.offset);
    line.length = Number(e.dataset.length);
    line.mask = Number(e.dataset.mask);
  }
  return line;
});
"""

SELECTED_BYTES = "return Array.from(document.querySelectorAll('#hex .b.selected')).map((e) => Number(e.dataset.index));"


def page_errors(driver, expected=()):
    """The page's console errors since the last call, less those naming an expected text."""
    return [entry["message"] for entry in driver.get_log("browser")
            if entry["level"] == "SEVERE" and not any(text in entry["message"] for text in expected)]


# ---- the native library, for frames siftcap does not decode --------------------------

LIBRARY = os.environ.get("NETSIFT_LIBRARY", "build/native/bin/libnetsift.so.1")


class _Request(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("frame", ctypes.c_void_p), ("frameLength", ctypes.c_uint16), ("bufferSize", ctypes.c_uint16),
                ("showTitles", ctypes.c_uint8), ("showSeparators", ctypes.c_uint8), ("showPayload", ctypes.c_uint8),
                ("detailLevel", ctypes.c_uint8), ("mode", ctypes.c_uint8), ("lineWidth", ctypes.c_uint8),
                ("lineLimit", ctypes.c_uint16), ("lineCount", ctypes.c_uint16), ("lines", ctypes.c_void_p),
                ("reservedA", ctypes.c_uint16), ("reservedB", ctypes.c_uint16)]


class _Line(ctypes.Structure):
    _pack_ = 1
    _fields_ = [("text", ctypes.c_char_p), ("layerIndex", ctypes.c_uint8), ("frameOffset", ctypes.c_int16),
                ("byteLength", ctypes.c_uint8), ("valueMask", ctypes.c_uint8)]


class NativeDecoder:
    """A session of the native library over its build's data files."""

    def __init__(self):
        library = pathlib.Path(LIBRARY).resolve()
        # The fixed exports load the data files of the current directory as the library
        # loads: from its own folder they find them and have nothing to complain about.
        previous = os.getcwd()
        os.chdir(library.parent)
        try:
            self._lib = ctypes.CDLL(str(library))
        finally:
            os.chdir(previous)
        self._lib.netsift_open.restype = ctypes.c_void_p
        self._lib.netsift_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self._lib.netsift_decode_link.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Request), ctypes.c_int]
        self._lib.netsift_close.argtypes = [ctypes.c_void_p]
        error = ctypes.create_string_buffer(256)
        self._session = self._lib.netsift_open(str(library.parent).encode(), error)
        if not self._session:
            raise RuntimeError("netsift_open: " + error.value.decode())

    def close(self):
        self._lib.netsift_close(self._session)

    def decode_link(self, frame, link_type, detail=2, width=int(PAGE_WIDTH), mode=0):
        """The lines as the page shows them (positions on field lines), or None when refused."""
        limit = 255
        # The layout rule, capped at the most bufferSize can name.
        buffer = ctypes.create_string_buffer(min(limit * ctypes.sizeof(_Line) + limit * (width + 1), 65535))
        data = ctypes.create_string_buffer(bytes(frame), len(frame))
        request = _Request(ctypes.cast(data, ctypes.c_void_p), len(frame), len(buffer), 1, 1, 1, detail, mode, width,
                           limit, 0, ctypes.cast(buffer, ctypes.c_void_p), 0, 0)
        if not self._lib.netsift_decode_link(self._session, ctypes.byref(request), link_type):
            return None
        records = (_Line * request.lineCount).from_buffer(buffer)
        lines = [{"text": r.text.decode("latin-1"), "layer": r.layerIndex, "offset": r.frameOffset,
                  "length": r.byteLength, "mask": r.valueMask} for r in records]
        if len(lines) == 1 and lines[0]["text"] == "":
            lines = [{"text": ""}]
        return lines


def pcapng_frames(path):
    """(link type, captured bytes) of every enhanced packet block of a little-endian pcapng file."""
    data = pathlib.Path(path).read_bytes()
    links, frames, at = [], [], 0
    while at + 12 <= len(data):
        kind, length = struct.unpack_from("<II", data, at)
        if kind == 1:
            links.append(struct.unpack_from("<H", data, at + 8)[0])
        elif kind == 6:
            interface, _, _, captured = struct.unpack_from("<IIII", data, at + 8)
            frames.append((links[interface], data[at + 28:at + 28 + captured]))
        at += length
    return frames
