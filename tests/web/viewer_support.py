"""What the browser tests of the capture viewer share: a static file server on a free
port of 127.0.0.1, headless chromium under chromedriver, and waits on page conditions.

The runner (tools/test-web.sh) names the built site, the captures and siftcap:
  NETSIFT_WEB_SITE      the built page and module (build/wasm/web)
  NETSIFT_WEB_CAPTURES  the captures (tests/web/make_captures.py, bench/make_capture.py)
  NETSIFT_SIFTCAP       the native siftcap, whose JSON the page's lines are compared with
"""
import functools
import http.server
import json
import os
import pathlib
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


def siftcap_frames(capture, *switches):
    """siftcap's JSON objects for every frame of capture, with the switches given."""
    result = subprocess.run([SIFTCAP, "--json", *switches, str(capture)], capture_output=True, text=True)
    return [json.loads(line) for line in result.stdout.splitlines()]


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
