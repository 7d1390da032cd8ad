// The capture viewer: opens a capture in the decoder module, lists its frames (only the
// rows in view are built, and their summary lines decoded as they come into view), shows the
// lines of the selected frame and links each line to the bytes it describes.
"use strict";

(function () {
  const ROW_HEIGHT = 22;          // must match .frame-row in viewer.css
  const ROW_MARGIN = 8;           // rows built beyond the visible ones, each side
  const FRAME_COLUMNS = 7;        // words per frame in the module's frame table
  const LINE_COLUMNS = 6;         // words per line in the module's line table
  const LARGEST_REQUEST = 65535;  // the most bytes one decode request carries
  const MODE_DECODE = 0;
  const MODE_SUMMARY = 3;
  // siftcap's default: the narrowest width at which no value of the shipped data files is cut.
  const DEFAULT_WIDTH = 60;

  const $ = (id) => document.getElementById(id);
  const ui = {
    body: document.body,
    fileInput: $("file-input"),
    name: $("capture-name"),
    status: $("status"),
    message: $("message"),
    list: $("frame-list"),
    spacer: $("frame-spacer"),
    listEmpty: $("list-empty"),
    switches: $("switches"),
    mode: $("mode"),
    detail: $("detail"),
    titles: $("titles"),
    separators: $("separators"),
    payload: $("payload"),
    width: $("width"),
    lines: $("lines"),
    detailFrame: $("detail-frame"),
    detailNote: $("detail-note"),
    bitView: $("bit-view"),
    hex: $("hex"),
    dropHint: $("drop-hint"),
  };

  const EMPTY_LIST_TEXT = ui.listEmpty.textContent;
  let mod = null;             // the decoder module once it has started
  const capture = {
    count: 0,
    table: null,              // copy of the module's frame table
    bytes: null,              // the selected frame's bytes as shown
    summaries: [],            // summary line per frame, filled as rows come into view
    cursor: -1,               // row the keyboard is on (from 0)
    selected: -1,             // frame whose lines are shown (from 0)
  };
  let shownLines = [];        // {element, offset, length, mask} of the selected frame
  let selectedLine = null;
  let pointedLine = null;
  let byteCells = [];         // [hex cell, character cell] per byte shown
  let renderQueued = false;

  // Milliseconds since the page's navigation began: the module ready (moduleReady); for the
  // last capture, when it was asked for (opened: file chosen or dropped, or its address
  // fetched), its bytes read (start), indexed (indexed) and its first rows painted (listShown);
  // and how long the last building of the rows in view took (lastRender, a duration).
  const timings = {};
  window.netsiftViewer = { timings };

  function setState(state) { ui.body.dataset.state = state; }

  function showMessage(text, kind) {
    ui.message.textContent = text;
    ui.message.className = kind || "error";
    ui.message.hidden = !text;
  }

  // ---- module access -------------------------------------------------------------

  function cString(address) {
    // The library's texts are 8-bit without a character set: one byte, one character.
    const heap = mod.HEAPU8;
    let end = address;
    while (heap[end] !== 0) end++;
    return String.fromCharCode.apply(null, heap.subarray(address, end));
  }

  function moduleMessage() { return cString(mod._ns_message()); }

  function frameInfo(index) {
    const t = capture.table;
    const at = index * FRAME_COLUMNS;
    return {
      offset: t[at],
      captured: t[at + 1],
      original: t[at + 2],
      // Words 3 to 5 hold the time; the page shows the module's text of it (timeText).
      linkType: t[at + 6],
    };
  }

  // Decodes frame `index` (from 0); returns an array of lines or a string saying why not.
  function decode(index, switches) {
    const count = mod._ns_decode(index, switches.mode, switches.detail, switches.titles ? 1 : 0,
      switches.separators ? 1 : 0, switches.payload ? 1 : 0, switches.width, 255);
    if (count < 0) return moduleMessage();
    const table = mod.HEAP32;
    const base = mod._ns_line_table() >> 2;
    const lines = [];
    for (let i = 0; i < count; i++) {
      const at = base + i * LINE_COLUMNS;
      const line = { text: cString(table[at]) };
      if (table[at + 1]) {
        line.layer = table[at + 2];
        line.offset = table[at + 3];
        line.length = table[at + 4];
        line.mask = table[at + 5];
      }
      lines.push(line);
    }
    return lines;
  }

  function currentSwitches() {
    // A number out of 1 to 255 is brought into it, in the field too; an empty field
    // (while it is being typed in) decodes at the default width.
    let width = parseInt(ui.width.value, 10);
    if (Number.isNaN(width)) {
      width = DEFAULT_WIDTH;
    } else if (width < 1 || width > 255) {
      width = Math.max(1, Math.min(255, width));
      ui.width.value = String(width);
    }
    return {
      mode: parseInt(ui.mode.value, 10),
      detail: parseInt(ui.detail.value, 10),
      titles: ui.titles.checked,
      separators: ui.separators.checked,
      payload: ui.payload.checked,
      width: width,
    };
  }

  // The library's summary mode: one line for the frame, as siftcap --summary prints it.
  const SUMMARY_SWITCHES = { mode: MODE_SUMMARY, detail: 2, titles: false, separators: false, payload: false, width: 255 };

  function summaryOf(index) {
    const info = frameInfo(index);
    if (info.captured === 0) return "empty frame";
    const lines = decode(index, SUMMARY_SWITCHES);
    if (typeof lines === "string") return lines;
    return lines.length > 0 ? lines[0].text : "";
  }

  // ---- opening a capture ---------------------------------------------------------

  // Opens a capture held in `buffer` and selects frame `firstFrame` (from 0) if it has one.
  async function openBytes(name, buffer, firstFrame) {
    try {
      await openCapture(name, buffer, firstFrame);
    } catch (error) {
      // The module ends itself when its memory runs out: nothing more can be decoded.
      resetCapture();
      ui.status.textContent = "No capture open";
      showMessage(name + ": the page could not open it (" + error.message + "); reload the page to open another capture", "error");
      setState("error");
    }
  }

  async function openCapture(name, buffer, firstFrame) {
    timings.start = performance.now();
    setState("loading");
    showMessage("");
    ui.status.textContent = "Reading " + name + "…";
    ui.name.textContent = name;
    const bytes = new Uint8Array(buffer);
    const address = mod._ns_capture_buffer(bytes.length);
    if (!address) {
      resetCapture();
      ui.status.textContent = "No capture open";
      showMessage(name + ": too large to open in the page (" + bytes.length + " bytes)", "error");
      setState("error");
      return;
    }
    mod.HEAPU8.set(bytes, address);
    const count = mod._ns_capture_open();
    const fault = moduleMessage();
    timings.indexed = performance.now();
    resetCapture();
    if (count < 0) {
      ui.status.textContent = "No capture open";
      showMessage(name + ": " + fault, "error");
      setState("error");
      return;
    }
    capture.count = count;
    const tableAddress = mod._ns_frame_table() >> 2;
    capture.table = mod.HEAPU32.slice(tableAddress, tableAddress + count * FRAME_COLUMNS);
    capture.summaries = new Array(count);
    ui.spacer.style.height = count * ROW_HEIGHT + "px";
    ui.listEmpty.hidden = count > 0;
    ui.listEmpty.textContent = name + " holds no frames.";
    ui.list.setAttribute("aria-setsize", String(count));
    if (fault) showMessage(name + ": " + fault, "warning");
    renderRows();
    await nextPaint();
    timings.listShown = performance.now();
    const ms = Math.round(timings.listShown - timings.opened);
    ui.status.textContent = count + (count === 1 ? " frame" : " frames") + " · listed in " + ms + " ms";
    ui.status.dataset.frames = String(count);
    if (count > 0) {
      const first = firstFrame >= 0 && firstFrame < count ? firstFrame : 0;
      moveCursor(first);
      selectFrame(first);
    }
    setState("ready");
  }

  // Resolves once the rows just built have been painted: a frame callback runs before its
  // paint, so the callback of the frame after it runs once that paint is done.
  function nextPaint() {
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }

  function resetCapture() {
    capture.count = 0;
    capture.table = null;
    capture.summaries = [];
    capture.cursor = -1;
    capture.selected = -1;
    ui.spacer.style.height = "0px";
    ui.spacer.textContent = "";
    ui.list.scrollTop = 0;
    ui.list.removeAttribute("aria-activedescendant");
    ui.listEmpty.hidden = false;
    ui.listEmpty.textContent = EMPTY_LIST_TEXT;
    delete ui.status.dataset.frames;
    clearDetail();
  }

  async function openFile(file) {
    timings.opened = performance.now();
    try {
      await openBytes(file.name, await file.arrayBuffer());
    } catch (error) {
      showMessage(file.name + ": cannot read the file: " + error.message, "error");
      setState("error");
    }
  }

  async function openUrl(url, firstFrame) {
    let name = url.split("/").pop().split("?")[0] || url;
    try {
      name = decodeURIComponent(name);
    } catch (error) {
      // a name that is not valid percent-encoding is shown as written
    }
    timings.opened = performance.now();
    ui.status.textContent = "Fetching " + name + "…";
    setState("loading");
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      showMessage(url + ": cannot fetch: " + error.message, "error");
      setState("error");
      return;
    }
    if (!response.ok) {
      showMessage(url + ": cannot fetch: " + response.status + " " + response.statusText, "error");
      setState("error");
      return;
    }
    const bytes = await response.arrayBuffer();
    await openBytes(name, bytes, firstFrame);
  }

  // ---- the frame list ------------------------------------------------------------

  // The module writes the time as siftcap does, whatever the stamp: a date and time
  // (2026-12-13T18:39:58.123456Z) or, for a stamp no date stands for, out-of-range:SECONDS.
  function timeText(index) { return cString(mod._ns_frame_time(index)); }

  // The list's column holds the time of day, or the whole text of an odd time.
  function timeColumnText(time) { return time.endsWith("Z") ? time.slice(11, 26) : time; }

  function lengthText(info) {
    return info.captured === info.original ? String(info.captured) : info.captured + " of " + info.original;
  }

  function rowId(index) { return "frame-row-" + (index + 1); }

  function queueRender() {
    if (renderQueued) return;
    renderQueued = true;
    requestAnimationFrame(() => { renderQueued = false; renderRows(); });
  }

  function renderRows() {
    const began = performance.now();
    const count = capture.count;
    const top = ui.list.scrollTop;
    const first = Math.max(0, Math.floor(top / ROW_HEIGHT) - ROW_MARGIN);
    const last = Math.min(count, Math.ceil((top + ui.list.clientHeight) / ROW_HEIGHT) + ROW_MARGIN);
    const rows = document.createDocumentFragment();
    for (let i = first; i < last; i++) {
      const info = frameInfo(i);
      if (capture.summaries[i] === undefined) capture.summaries[i] = summaryOf(i);
      const row = document.createElement("div");
      row.className = "frame-row";
      row.id = rowId(i);
      row.setAttribute("role", "option");
      row.setAttribute("aria-posinset", String(i + 1));
      row.setAttribute("aria-setsize", String(count));
      row.setAttribute("aria-selected", i === capture.selected ? "true" : "false");
      if (i === capture.cursor) row.classList.add("cursor");
      row.dataset.frame = String(i + 1);
      const time = timeText(i);
      row.dataset.time = time;
      row.style.top = i * ROW_HEIGHT + "px";
      row.title = "frame " + (i + 1) + ", " + time + ", " + (info.captured === info.original
        ? info.captured + " bytes" : info.captured + " bytes of " + info.original) + "\n" + capture.summaries[i];
      addCell(row, "col-no", String(i + 1));
      addCell(row, "col-time", timeColumnText(time));
      addCell(row, "col-len", lengthText(info));
      addCell(row, "col-sum", capture.summaries[i]);
      rows.appendChild(row);
    }
    ui.spacer.replaceChildren(rows);
    timings.lastRender = performance.now() - began;
  }

  function addCell(row, className, text) {
    const cell = document.createElement("span");
    cell.className = className;
    cell.textContent = text;
    row.appendChild(cell);
  }

  function moveCursor(index) {
    if (capture.count === 0) return;
    index = Math.max(0, Math.min(capture.count - 1, index));
    capture.cursor = index;
    const rowTop = index * ROW_HEIGHT;
    if (rowTop < ui.list.scrollTop) ui.list.scrollTop = rowTop;
    else if (rowTop + ROW_HEIGHT > ui.list.scrollTop + ui.list.clientHeight) {
      ui.list.scrollTop = rowTop + ROW_HEIGHT - ui.list.clientHeight;
    }
    renderRows();
    ui.list.setAttribute("aria-activedescendant", rowId(index));
  }

  function pageRows() { return Math.max(1, Math.floor(ui.list.clientHeight / ROW_HEIGHT) - 1); }

  ui.list.addEventListener("scroll", queueRender);
  window.addEventListener("resize", queueRender);
  ui.list.addEventListener("click", (event) => {
    const row = event.target.closest(".frame-row");
    if (!row) return;
    const index = parseInt(row.dataset.frame, 10) - 1;
    moveCursor(index);
    selectFrame(index);
  });
  ui.list.addEventListener("keydown", (event) => {
    if (capture.count === 0) return;
    const moves = {
      ArrowDown: capture.cursor + 1,
      ArrowUp: capture.cursor - 1,
      PageDown: capture.cursor + pageRows(),
      PageUp: capture.cursor - pageRows(),
      Home: 0,
      End: capture.count - 1,
    };
    if (event.key in moves) {
      event.preventDefault();
      moveCursor(moves[event.key]);
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      selectFrame(capture.cursor);
    }
  });

  // ---- the selected frame: lines and bytes ---------------------------------------

  function clearDetail() {
    ui.lines.replaceChildren();
    ui.hex.replaceChildren();
    ui.bitView.replaceChildren();
    ui.detailFrame.textContent = "";
    ui.detailNote.textContent = "";
    shownLines = [];
    byteCells = [];
    selectedLine = null;
    pointedLine = null;
  }

  // Selects frame `index` (from 0): its lines and its bytes are shown.
  function selectFrame(index) {
    if (index < 0 || index >= capture.count) return;
    const previous = capture.selected;
    capture.selected = index;
    for (const row of ui.spacer.children) {
      const frame = parseInt(row.dataset.frame, 10) - 1;
      if (frame === index || frame === previous) row.setAttribute("aria-selected", frame === index ? "true" : "false");
    }
    showFrame();
  }

  function showFrame() {
    const index = capture.selected;
    clearDetail();
    if (index < 0) return;
    const info = frameInfo(index);
    ui.detailFrame.textContent = "· frame " + (index + 1);
    ui.lines.dataset.frame = String(index + 1);
    const notes = [];
    if (info.captured !== info.original) notes.push(info.captured + " bytes of " + info.original + " captured");
    if (info.captured > LARGEST_REQUEST) notes.push("decoded over the first " + LARGEST_REQUEST + " bytes");
    const lines = info.captured === 0 ? "empty frame" : decode(index, currentSwitches());
    if (typeof lines === "string") {
      notes.unshift(lines);
    } else {
      showLines(lines);
    }
    ui.detailNote.textContent = notes.join("; ");
    showBytes(info);
  }

  function showLines(lines) {
    const fragment = document.createDocumentFragment();
    lines.forEach((line, i) => {
      const element = document.createElement("div");
      element.className = "line";
      element.id = "line-" + i;
      element.setAttribute("role", "option");
      element.setAttribute("aria-selected", "false");
      element.textContent = line.text;
      const shown = { element, index: i };
      if (line.offset !== undefined) {
        element.dataset.offset = String(line.offset);
        element.dataset.length = String(line.length);
        element.dataset.mask = String(line.mask);
        element.dataset.layer = String(line.layer);
        Object.assign(shown, { offset: line.offset, length: line.length, mask: line.mask });
      }
      shownLines.push(shown);
      fragment.appendChild(element);
    });
    ui.lines.replaceChildren(fragment);
  }

  function hex2(value) { return value.toString(16).toUpperCase().padStart(2, "0"); }

  function showBytes(info) {
    const shown = Math.min(info.captured, LARGEST_REQUEST);
    const bytes = mod.HEAPU8.slice(mod._ns_file_bytes() + info.offset, mod._ns_file_bytes() + info.offset + shown);
    const fragment = document.createDocumentFragment();
    byteCells = new Array(shown);
    for (let rowStart = 0; rowStart < shown; rowStart += 16) {
      const row = document.createElement("div");
      row.className = "hex-row";
      const label = document.createElement("span");
      label.className = "hex-offset";
      label.textContent = String(rowStart).padStart(4, "0");
      row.appendChild(label);
      const hexPart = document.createElement("span");
      hexPart.className = "hex-bytes";
      const charPart = document.createElement("span");
      charPart.className = "hex-chars";
      for (let i = rowStart; i < Math.min(shown, rowStart + 16); i++) {
        const b = document.createElement("span");
        b.className = "b";
        b.dataset.index = String(i);
        b.textContent = hex2(bytes[i]);
        const c = document.createElement("span");
        c.className = "c";
        c.dataset.index = String(i);
        c.textContent = bytes[i] >= 0x20 && bytes[i] < 0x7f ? String.fromCharCode(bytes[i]) : ".";
        hexPart.appendChild(b);
        charPart.appendChild(c);
        byteCells[i] = [b, c];
      }
      row.appendChild(hexPart);
      row.appendChild(charPart);
      fragment.appendChild(row);
    }
    ui.hex.replaceChildren(fragment);
    ui.hex.dataset.bytes = String(shown);
    capture.bytes = bytes;
  }

  function highlight(line) {
    for (const cells of ui.hex.querySelectorAll(".selected")) cells.classList.remove("selected", "partial");
    ui.bitView.replaceChildren();
    if (!line || line.offset === undefined) return;
    const end = Math.min(line.offset + line.length, byteCells.length);
    const partial = line.mask !== 255 && line.mask !== 0;
    for (let i = Math.max(0, line.offset); i < end; i++) {
      for (const cell of byteCells[i]) {
        cell.classList.add("selected");
        if (partial) cell.classList.add("partial");
      }
    }
    if (partial) showBits(line, end);
  }

  // The bits a masked line shows, byte by byte, as the library's bit diagrams draw them:
  // the bits of the mask with their values, the others as "_".
  function showBits(line, end) {
    const fragment = document.createDocumentFragment();
    for (let i = Math.max(0, line.offset); i < end; i++) {
      const row = document.createElement("div");
      row.className = "bit-row";
      const label = document.createElement("span");
      label.className = "bit-label";
      label.textContent = "byte " + i + " = " + hex2(capture.bytes[i]) + ":";
      row.appendChild(label);
      for (let bit = 7; bit >= 0; bit--) {
        const cell = document.createElement("span");
        const inMask = (line.mask >> bit) & 1;
        cell.className = inMask ? "bit on" : "bit";
        cell.textContent = inMask ? String((capture.bytes[i] >> bit) & 1) : "_";
        row.appendChild(cell);
      }
      fragment.appendChild(row);
    }
    ui.bitView.replaceChildren(fragment);
  }

  function selectLine(line, scroll) {
    if (selectedLine) selectedLine.element.setAttribute("aria-selected", "false");
    selectedLine = line;
    if (line) {
      line.element.setAttribute("aria-selected", "true");
      ui.lines.setAttribute("aria-activedescendant", line.element.id);
      if (scroll) line.element.scrollIntoView({ block: "nearest" });
    }
    highlight(pointedLine || selectedLine);
  }

  function lineOf(element) {
    const target = element && element.closest(".line");
    return target ? shownLines.find((line) => line.element === target) : null;
  }

  ui.lines.addEventListener("click", (event) => {
    const line = lineOf(event.target);
    if (line) selectLine(line, false);
  });
  ui.lines.addEventListener("mouseover", (event) => {
    const line = lineOf(event.target);
    if (line === pointedLine) return;
    pointedLine = line;
    highlight(pointedLine || selectedLine);
  });
  ui.lines.addEventListener("mouseleave", () => {
    pointedLine = null;
    highlight(selectedLine);
  });
  ui.lines.addEventListener("keydown", (event) => {
    if (shownLines.length === 0) return;
    const at = selectedLine ? selectedLine.index : -1;
    let next = null;
    if (event.key === "ArrowDown") next = Math.min(shownLines.length - 1, at + 1);
    else if (event.key === "ArrowUp") next = Math.max(0, at - 1);
    if (next === null) return;
    event.preventDefault();
    selectLine(shownLines[next], true);
  });

  // The innermost line that covers byte `index`: the fewest bytes, then the fewest bits.
  function innermostLine(index) {
    let best = null;
    let bestBits = 0;
    for (const line of shownLines) {
      if (line.offset === undefined || index < line.offset || index >= line.offset + line.length) continue;
      const bits = bitCount(line.mask);
      if (!best || line.length < best.length || (line.length === best.length && bits < bestBits)) {
        best = line;
        bestBits = bits;
      }
    }
    return best;
  }

  function bitCount(mask) {
    let n = 0;
    for (let m = mask; m; m >>= 1) n += m & 1;
    return n;
  }

  ui.hex.addEventListener("click", (event) => {
    const cell = event.target.closest(".b, .c");
    if (!cell) return;
    for (const old of ui.hex.querySelectorAll(".pointed")) old.classList.remove("pointed");
    const index = parseInt(cell.dataset.index, 10);
    for (const c of byteCells[index]) c.classList.add("pointed");
    pointedLine = null;
    selectLine(innermostLine(index), true);
  });

  // ---- switches, files, start ----------------------------------------------------

  ui.switches.addEventListener("change", () => showFrame());
  ui.switches.addEventListener("submit", (event) => event.preventDefault());
  ui.fileInput.addEventListener("change", () => {
    if (ui.fileInput.files.length > 0) openFile(ui.fileInput.files[0]);
    ui.fileInput.value = "";
  });

  let dragDepth = 0;
  window.addEventListener("dragenter", (event) => {
    event.preventDefault();
    dragDepth++;
    ui.body.classList.add("dragging");
  });
  window.addEventListener("dragleave", () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) ui.body.classList.remove("dragging");
  });
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => {
    event.preventDefault();
    dragDepth = 0;
    ui.body.classList.remove("dragging");
    const files = event.dataTransfer && event.dataTransfer.files;
    if (mod && files && files.length > 0) openFile(files[0]);
  });

  async function start() {
    try {
      mod = await createNetsiftModule();
      timings.moduleReady = performance.now();
    } catch (error) {
      showMessage("The decoder did not start: " + error.message, "error");
      setState("error");
      return;
    }
    if (!mod._ns_start()) {
      showMessage("The decoder did not start: " + moduleMessage(), "error");
      setState("error");
      return;
    }
    $("version").textContent = cString(mod._ns_version());
    ui.status.textContent = "No capture open";
    const params = new URLSearchParams(location.search);
    const url = params.get("capture");
    if (url) await openUrl(url, (parseInt(params.get("frame"), 10) || 1) - 1);
    else setState("idle");
    ui.list.focus();
  }

  start();
})();
