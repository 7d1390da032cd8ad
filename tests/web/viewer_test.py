#!/usr/bin/env python3
"""Browser tests of the capture viewer: the page in headless chromium, its lines compared
with siftcap's JSON for the same frames. Run by tools/test-web.sh, which builds the page
and writes the captures first."""
import subprocess
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from viewer_support import (CAPTURES, SELECTED_BYTES, SIFTCAP, SHOWN_LINES, NativeDecoder, StaticServer, open_viewer,
                            page_errors, pcapng_frames, set_viewport, siftcap_frames, start_browser, wait_for,
                            wait_for_script)

server = None
driver = None


def setUpModule():
    global server, driver
    server = StaticServer()
    driver = start_browser()


def tearDownModule():
    if driver:
        driver.quit()
    if server:
        server.stop()


def shown_lines():
    return driver.execute_script(SHOWN_LINES)


def shown_frame():
    return driver.execute_script("return Number(document.getElementById('lines').dataset.frame || 0);")


def wait_for_frame(number):
    wait_for(driver, lambda d: shown_frame() == number, "frame %d shown" % number)


def status_frames():
    return int(driver.find_element(By.ID, "status").get_attribute("data-frames"))


def message():
    element = driver.find_element(By.ID, "message")
    return "" if not element.is_displayed() else element.text


def line_element(prefix):
    for element in driver.find_elements(By.CSS_SELECTOR, "#lines .line"):
        if element.get_attribute("textContent").startswith(prefix):
            return element
    raise AssertionError("no line starts with %r" % prefix)


def selected_line_text():
    return driver.execute_script(
        "const e = document.querySelector('#lines .line[aria-selected=\"true\"]'); return e ? e.textContent : null;")


class ViewerTest(unittest.TestCase):
    def setUp(self):
        set_viewport(driver, 1280, 720)
        page_errors(driver)

    def tearDown(self):
        # The address that is missing on purpose is the only error a page may log.
        self.assertEqual(page_errors(driver, expected=["missing.pcap"]), [])


class GoldenCaptures(ViewerTest):
    """The captures of the golden frames: every frame's lines as siftcap shows them, also
    when they come behind a link header the data files do not describe."""

    CAPTURES = ("golden.pcap", "golden.pcapng", "cut.pcap", "radio.pcap")

    def test_list_holds_every_frame_with_its_time_length_and_summary(self):
        for name in self.CAPTURES:
            with self.subTest(capture=name):
                expected = siftcap_frames(CAPTURES / name, "--summary", "--width", "255")
                self.assertEqual(open_viewer(driver, server, "capture=../captures/" + name), "ready")
                self.assertEqual(status_frames(), len(expected))
                rows = all_rows()
                self.assertEqual(len(rows), len(expected))
                for row, frame in zip(rows, expected):
                    self.assertEqual(row["frame"], frame["frame"])
                    self.assertEqual(row["time"], frame["time"])
                    length = str(frame["length"])
                    if "original_length" in frame:
                        length += " of %d" % frame["original_length"]
                    self.assertEqual(row["length"], length)
                    self.assertEqual(row["summary"], frame["summary"])

    def test_every_frame_shows_the_lines_siftcap_shows(self):
        # The first frame comes from the address, the others by keyboard: down, then Enter.
        for name in self.CAPTURES:
            expected = siftcap_frames(CAPTURES / name)
            open_viewer(driver, server, "capture=../captures/%s&frame=%d" % (name, 2))
            wait_for_frame(2)
            self.assertEqual(shown_lines(), expected[1]["lines"], "%s frame 2" % name)
            frames = driver.find_element(By.ID, "frame-list")
            frames.send_keys(Keys.HOME, Keys.ENTER)
            for frame in expected:
                with self.subTest(capture=name, frame=frame["frame"]):
                    wait_for_frame(frame["frame"])
                    self.assertEqual(shown_lines(), frame["lines"])
                frames.send_keys(Keys.ARROW_DOWN)
                self.assertEqual(shown_frame(), frame["frame"], "down alone moves the cursor, not the selection")
                frames.send_keys(Keys.ENTER)

    def test_frame_from_the_address(self):
        expected = siftcap_frames(CAPTURES / "golden.pcap")
        for number in (1, 7, len(expected)):
            with self.subTest(frame=number):
                open_viewer(driver, server, "capture=../captures/golden.pcap&frame=%d" % number)
                wait_for_frame(number)
                self.assertEqual(shown_lines(), expected[number - 1]["lines"])
                selected = driver.find_element(By.CSS_SELECTOR, ".frame-row[aria-selected='true']")
                self.assertEqual(selected.get_attribute("data-frame"), str(number))

    def test_switches_give_the_lines_of_siftcaps_options(self):
        # (page controls, siftcap options)
        cases = [
            ({"detail": "1", "titles": False, "separators": False}, ["--detail", "1", "--titles", "off", "--separators", "off"]),
            ({"detail": "4"}, ["--detail", "4"]),
            ({"payload": False, "width": "30"}, ["--payload", "off", "--width", "30"]),
            ({"separators": False, "width": "255"}, ["--separators", "off", "--width", "255"]),
            ({"width": "300"}, ["--width", "255"]),  # the field keeps to what a request can ask
            ({"mode": "1"}, ["--mode", "hex"]),
            ({"mode": "2"}, ["--mode", "chars"]),
        ]
        for controls, options in cases:
            for number in (1, 2, 13):
                with self.subTest(controls=controls, frame=number):
                    expected = siftcap_frames(CAPTURES / "golden.pcap", *options)[number - 1]["lines"]
                    open_viewer(driver, server, "capture=../captures/golden.pcap&frame=%d" % number)
                    wait_for_frame(number)
                    for name, value in controls.items():
                        set_control(name, value)
                    wait_for(driver, lambda d: shown_lines() == expected, "the lines of siftcap %s" % " ".join(options))


def all_rows():
    """Every row of the frame list, scrolling it a page at a time (only rows in view exist)."""
    rows = {}
    height = driver.execute_script("return document.getElementById('frame-list').scrollHeight;")
    page = driver.execute_script("return document.getElementById('frame-list').clientHeight;")
    for top in range(0, max(height, 1), max(page, 22)):
        driver.execute_script("document.getElementById('frame-list').scrollTop = arguments[0];", top)
        first = top // 22 + 1
        wait_for(driver, lambda d: d.find_elements(By.CSS_SELECTOR, ".frame-row[data-frame='%d']" % first),
                 "row %d in view" % first)
        for row in driver.execute_script("""
                return Array.from(document.querySelectorAll('.frame-row')).map((r) => ({
                    frame: Number(r.dataset.frame), time: r.dataset.time,
                    length: r.querySelector('.col-len').textContent,
                    summary: r.querySelector('.col-sum').textContent}));"""):
            rows[row["frame"]] = row
    return [rows[number] for number in sorted(rows)]


def set_control(name, value):
    element = driver.find_element(By.ID, name)
    if element.tag_name == "select":
        Select(element).select_by_value(value)
    elif element.get_attribute("type") == "checkbox":
        if element.is_selected() != value:
            element.click()
    else:
        element.clear()
        element.send_keys(value, Keys.TAB)  # leaving the field commits it


class Highlighting(ViewerTest):
    """Lines light up their bytes; a byte selects the innermost line over it."""

    def setUp(self):
        super().setUp()
        open_viewer(driver, server, "capture=../captures/samples.pcap&frame=1")
        wait_for_frame(1)

    def test_selecting_a_line_highlights_its_bytes(self):
        # smtp frame: (line, bytes, bits shown for a masked line)
        cases = [
            ("MAC   Source", list(range(6, 12)), None),
            ("IP    Source address", list(range(26, 30)), None),
            ("TCP   Dest. port", [36, 37], None),
            ("IP    Don't fragment", [20], "_0______"),
            ("TCP   Flags", [47], "__011000"),
            ("DATA  Data", list(range(54, 85)), None),
        ]
        for prefix, selected, bits in cases:
            with self.subTest(line=prefix):
                line = line_element(prefix)
                line.click()
                self.assertEqual(line.get_attribute("aria-selected"), "true")
                self.assertEqual(driver.execute_script(SELECTED_BYTES), selected)
                chars = driver.execute_script(
                    "return Array.from(document.querySelectorAll('#hex .c.selected')).map((e) => Number(e.dataset.index));")
                self.assertEqual(chars, selected)
                shown_bits = driver.execute_script(
                    "return Array.from(document.querySelectorAll('#bit-view .bit')).map((e) => e.textContent).join('');")
                self.assertEqual(shown_bits, bits or "")
                partial = driver.find_elements(By.CSS_SELECTOR, "#hex .b.selected.partial")
                self.assertEqual(bool(partial), bits is not None)

    def test_pointing_at_a_line_highlights_its_bytes_until_the_pointer_leaves(self):
        line_element("TCP   Dest. port").click()
        ActionChains(driver).move_to_element(line_element("MAC   Type")).perform()
        wait_for(driver, lambda d: d.execute_script(SELECTED_BYTES) == [12, 13], "the pointed line's bytes")
        ActionChains(driver).move_to_element(driver.find_element(By.ID, "bytes-title")).perform()
        wait_for(driver, lambda d: d.execute_script(SELECTED_BYTES) == [36, 37], "the selected line's bytes again")

    def test_selecting_a_byte_selects_the_innermost_line(self):
        # (byte, the line it selects): banners and fields cover the same bytes; the
        # narrowest wins, and of a byte's flag lines the one with fewest bits.
        cases = [
            (3, "MAC   Destination"),
            (13, "MAC   Type"),
            (23, "IP    Protocol"),
            (28, "IP    Source address"),
            (35, "TCP   Source port"),
            (47, "TCP   Flags"),
            (70, "DATA  Data"),
        ]
        for index, prefix in cases:
            with self.subTest(byte=index):
                driver.find_element(By.CSS_SELECTOR, "#hex .b[data-index='%d']" % index).click()
                self.assertTrue((selected_line_text() or "").startswith(prefix), selected_line_text())
                self.assertIn(index, driver.execute_script(SELECTED_BYTES))
        # The character column selects as the hex column does.
        driver.find_element(By.CSS_SELECTOR, "#hex .c[data-index='24']").click()
        self.assertTrue(selected_line_text().startswith("IP    Checksum"), selected_line_text())

    def test_lines_without_a_position_light_nothing(self):
        set_control("mode", "1")
        wait_for(driver, lambda d: shown_lines() and "offset" not in shown_lines()[0], "the hex dump")
        first = driver.find_element(By.CSS_SELECTOR, "#lines .line")
        self.assertIsNone(first.get_attribute("data-offset"))
        self.assertIsNone(first.get_attribute("data-mask"))
        first.click()
        self.assertEqual(driver.execute_script(SELECTED_BYTES), [])


class LinkTypes(ViewerTest):
    """Frames behind other link headers, each decoded by its own interface's link type as
    the native library decodes it, and one the data files do not describe shown as data."""

    def test_each_frame_decodes_as_the_library_decodes_its_link_type(self):
        native = NativeDecoder()
        self.addCleanup(native.close)
        frames = pcapng_frames(CAPTURES / "links.pcapng")
        open_viewer(driver, server, "capture=../captures/links.pcapng&frame=1")
        listing = driver.find_element(By.ID, "frame-list")
        decoded = 0
        for number, (link_type, frame) in enumerate(frames, 1):
            with self.subTest(link_type=link_type):
                wait_for_frame(number)
                expected = native.decode_link(frame, link_type)
                if expected is None:
                    # Shown as data: a note with the number (no name for USER0), then the dump.
                    note = "LINK  link type %d not decoded" % link_type
                    dump = [{"text": "%04d:" % start + "".join(" %02X" % b for b in frame[start:start + 16])}
                            for start in range(0, len(frame), 16)]
                    self.assertEqual(shown_lines(), [{"text": note}] + dump)
                    row = driver.find_element(By.CSS_SELECTOR, ".frame-row[data-frame='%d'] .col-sum" % number)
                    self.assertEqual(row.text, note)
                else:
                    decoded += 1
                    self.assertEqual(shown_lines(), expected)
                    summary = native.decode_link(frame, link_type, width=255, mode=3)[0]["text"]
                    row = driver.find_element(By.CSS_SELECTOR, ".frame-row[data-frame='%d'] .col-sum" % number)
                    self.assertEqual(row.get_attribute("textContent"), summary)
            listing.send_keys(Keys.ARROW_DOWN, Keys.ENTER)
        self.assertGreaterEqual(decoded, 1)
        self.assertEqual(frames[-1][0], 147)

    def test_dumps_show_the_bytes_whatever_the_link(self):
        link_type, frame = pcapng_frames(CAPTURES / "links.pcapng")[-1]
        open_viewer(driver, server, "capture=../captures/links.pcapng&frame=8")
        wait_for_frame(8)
        set_control("mode", "1")
        dump = ["%04d:" % start + "".join(" %02X" % b for b in frame[start:start + 16]) for start in range(0, len(frame), 16)]
        wait_for(driver, lambda d: [line["text"] for line in shown_lines()] == dump, "the hex dump of a USER0 frame")


class Files(ViewerTest):
    """Opening by picker, drop and address; files that are no capture, broken, empty or
    hold a frame longer than one request."""

    def test_a_file_that_is_not_a_capture_gets_a_readable_message(self):
        self.assertEqual(open_viewer(driver, server, "capture=../captures/notes.txt"), "error")
        self.assertEqual(message(), "notes.txt: not a pcap or pcapng capture: unknown file format")
        self.assertEqual(driver.find_elements(By.CSS_SELECTOR, ".frame-row"), [])
        # The same through the file picker, after a capture was open.
        open_viewer(driver, server, "capture=../captures/samples.pcap")
        driver.find_element(By.ID, "file-input").send_keys(str(CAPTURES / "notes.txt"))
        wait_for_script(driver, "return document.body.dataset.state === 'error';", "the picked file refused")
        self.assertEqual(message(), "notes.txt: not a pcap or pcapng capture: unknown file format")
        self.assertEqual(driver.find_elements(By.CSS_SELECTOR, ".frame-row"), [])

    def test_picked_capture_opens(self):
        open_viewer(driver, server)
        driver.find_element(By.ID, "file-input").send_keys(str(CAPTURES / "golden.pcapng"))
        wait_for(driver, lambda d: d.execute_script("return document.body.dataset.state;") == "ready" and shown_frame() == 1,
                 "the picked capture")
        self.assertEqual(status_frames(), len(siftcap_frames(CAPTURES / "golden.pcapng")))

    def test_dropped_capture_opens(self):
        open_viewer(driver, server)
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch('../captures/golden.pcapng').then((r) => r.arrayBuffer()).then((bytes) => {
                const dropped = new DataTransfer();
                dropped.items.add(new File([bytes], 'dropped.pcapng'));
                const target = document.getElementById('lines');
                for (const kind of ['dragenter', 'dragover', 'drop']) {
                    target.dispatchEvent(new DragEvent(kind, {dataTransfer: dropped, bubbles: true, cancelable: true}));
                }
                done();
            });""")
        wait_for(driver, lambda d: d.execute_script("return document.body.dataset.state;") == "ready" and shown_frame() == 1,
                 "the dropped capture")
        self.assertEqual(driver.find_element(By.ID, "capture-name").text, "dropped.pcapng")
        self.assertEqual(status_frames(), len(siftcap_frames(CAPTURES / "golden.pcapng")))
        self.assertNotIn("dragging", driver.find_element(By.TAG_NAME, "body").get_attribute("class"))

    def test_a_cut_file_keeps_the_frames_before_the_fault(self):
        expected = siftcap_frames(CAPTURES / "broken.pcap")
        self.assertEqual(open_viewer(driver, server, "capture=../captures/broken.pcap"), "ready")
        self.assertEqual(status_frames(), len(expected))
        self.assertEqual(shown_lines(), expected[0]["lines"])
        self.assertEqual(message(), "broken.pcap: frame 2: cut or corrupt: "
                                    "truncated dump file; tried to read 106 captured bytes, only got 59")

    def test_a_frame_longer_than_one_request_is_decoded_over_its_first_bytes(self):
        expected = siftcap_frames(CAPTURES / "jumbo.pcap")[0]
        self.assertEqual(expected["decoded_length"], 65535)
        open_viewer(driver, server, "capture=../captures/jumbo.pcap")
        wait_for_frame(1)
        self.assertEqual(shown_lines(), expected["lines"])
        self.assertIn("decoded over the first 65535 bytes", driver.find_element(By.ID, "detail-note").text)
        self.assertEqual(driver.find_element(By.ID, "hex").get_attribute("data-bytes"), "65535")

    def test_a_capture_without_frames(self):
        self.assertEqual(open_viewer(driver, server, "capture=../captures/empty.pcap"), "ready")
        self.assertEqual(status_frames(), 0)
        self.assertEqual(driver.find_element(By.ID, "list-empty").text, "empty.pcap holds no frames.")
        self.assertEqual(shown_lines(), [])

    def test_odd_times_show_as_siftcap_shows_them_and_the_capture_opens(self):
        for name in ("odd-times.pcap", "odd-times.pcapng"):
            with self.subTest(capture=name):
                result = subprocess.run([SIFTCAP, "-x", str(CAPTURES / name)], capture_output=True, text=True)
                expected = siftcap_frames(CAPTURES / name, "--summary", "--width", "255")
                self.assertEqual(open_viewer(driver, server, "capture=../captures/" + name), "ready")
                self.assertEqual([(row["frame"], row["time"]) for row in all_rows()],
                                 [(frame["frame"], frame["time"]) for frame in expected])
                fault = result.stderr.strip().removeprefix("siftcap: " + str(CAPTURES / name) + ": ")
                self.assertEqual(message(), name + ": " + fault if fault else "")
                # The column shows the time of day, or all of a time no date stands for.
                columns = driver.execute_script(
                    "return Array.from(document.querySelectorAll('.frame-row .col-time')).map((c) => c.textContent);")
                self.assertEqual(columns[:len(expected)], [frame["time"][11:26] if frame["time"].endswith("Z") else frame["time"]
                                                           for frame in expected][:len(columns)])
        self.assertIn("out-of-range:>9223372036854775807", [frame["time"] for frame in expected])

    def test_an_address_that_cannot_be_fetched(self):
        self.assertEqual(open_viewer(driver, server, "capture=../captures/missing.pcap"), "error")
        self.assertIn("../captures/missing.pcap: cannot fetch: 404", message())


class Layout(ViewerTest):
    PANES = "return ['list-pane', 'detail-pane', 'bytes-pane'].map((id) => document.getElementById(id).getBoundingClientRect().toJSON());"

    def test_three_panes_fit_1280_by_720(self):
        open_viewer(driver, server, "capture=../captures/golden.pcap&frame=1")
        wait_for_frame(1)
        listing, detail, data = driver.execute_script(self.PANES)
        for pane in (listing, detail, data):
            self.assertGreaterEqual(pane["left"], 0)
            self.assertLessEqual(pane["right"], 1280)
            self.assertLessEqual(pane["bottom"], 720)
            self.assertGreater(pane["height"], 150)
        self.assertLessEqual(listing["bottom"], detail["top"])
        self.assertLessEqual(detail["right"], data["left"])
        # 16 bytes and their characters fit in the bytes pane without scrolling sideways.
        self.assertTrue(driver.execute_script("const h = document.getElementById('hex'); return h.scrollWidth <= h.clientWidth;"))

    def test_narrow_window_stacks_the_panes(self):
        set_viewport(driver, 400, 800)
        open_viewer(driver, server, "capture=../captures/golden.pcap&frame=1")
        wait_for_frame(1)
        listing, detail, data = driver.execute_script(self.PANES)
        self.assertLessEqual(listing["bottom"], detail["top"])
        self.assertLessEqual(detail["bottom"], data["top"])
        for pane in (listing, detail, data):
            self.assertLessEqual(pane["right"], 400)
        self.assertTrue(driver.execute_script("return document.documentElement.scrollWidth <= window.innerWidth;"))

    def test_controls_have_accessible_names(self):
        open_viewer(driver, server)
        for element in driver.find_elements(By.CSS_SELECTOR, "input, select, button, [role='listbox'], [role='group']"):
            with self.subTest(control=element.get_attribute("id")):
                self.assertTrue(element.accessible_name.strip())


class LargeCapture(ViewerTest):
    """bench/compare.sh's capture of 100 000 frames."""

    def test_list_shows_within_three_seconds_and_scrolls(self):
        expected = 100000
        # Opened as a person opens it: chosen with the file picker.
        open_viewer(driver, server)
        driver.find_element(By.ID, "file-input").send_keys(str(CAPTURES / "mixed.pcap"))
        wait_for(driver, lambda d: d.execute_script("return document.body.dataset.state;") == "ready"
                 and d.find_element(By.ID, "capture-name").text == "mixed.pcap", "the large capture listed")
        self.assertEqual(status_frames(), expected)
        t = driver.execute_script("return window.netsiftViewer.timings;")
        shown = t["listShown"] - t["opened"]
        print("\n100000-frame capture: list shown %.0f ms after the file was chosen (file read %.0f ms, copied and "
              "indexed %.0f ms, first rows painted %.0f ms)" % (shown, t["start"] - t["opened"], t["indexed"] - t["start"],
                                                               t["listShown"] - t["indexed"]), file=sys.stderr)
        self.assertLess(shown, 3000)
        rows = lambda: driver.execute_script("return document.querySelectorAll('.frame-row').length;")
        self.assertLess(rows(), 100)
        # Halfway down: the rows there are built, with their summaries, and only those.
        driver.execute_script("const l = document.getElementById('frame-list'); l.scrollTop = l.scrollHeight / 2;")
        wait_for(driver, lambda d: d.find_elements(By.CSS_SELECTOR, ".frame-row[data-frame='50001'] .col-sum"),
                 "the rows halfway down")
        summary = driver.find_element(By.CSS_SELECTOR, ".frame-row[data-frame='50001'] .col-sum")
        expected_summary = siftcap_frames(CAPTURES / "mixed.pcap", "-s", "--width", "255", "--skip", "50000", "-c", "1")
        self.assertEqual(summary.get_attribute("textContent"), expected_summary[0]["summary"])
        self.assertLess(rows(), 100)
        # Building the rows of a new place, summaries decoded, fits well within a frame or
        # two of the screen; decoding every frame's summary would take seconds.
        render = driver.execute_script("return window.netsiftViewer.timings.lastRender;")
        print("rows halfway down built in %.1f ms" % render, file=sys.stderr)
        self.assertLess(render, 250)
        frames = driver.find_element(By.ID, "frame-list")
        frames.send_keys(Keys.END, Keys.ENTER)
        wait_for_frame(expected)
        self.assertEqual(shown_lines(), siftcap_frames(CAPTURES / "mixed.pcap", "--skip", str(expected - 1))[0]["lines"])

    def test_capture_from_an_address(self):
        self.assertEqual(open_viewer(driver, server, "capture=../captures/mixed.pcap&frame=99999"), "ready")
        wait_for_frame(99999)
        t = driver.execute_script("return window.netsiftViewer.timings;")
        print("\n100000-frame capture by address: list shown %.0f ms after navigation (module ready %.0f ms, "
              "fetch %.0f ms)" % (t["listShown"], t["moduleReady"], t["start"] - t["opened"]), file=sys.stderr)
        self.assertEqual(shown_lines(), siftcap_frames(CAPTURES / "mixed.pcap", "--skip", "99998")[0]["lines"])
        selected = driver.find_element(By.CSS_SELECTOR, ".frame-row[aria-selected='true']")
        self.assertEqual(selected.get_attribute("data-frame"), "99999")

if __name__ == "__main__":
    unittest.main(verbosity=2)
