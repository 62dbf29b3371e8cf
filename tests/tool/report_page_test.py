#!/usr/bin/env python3
"""stlio --html, as a person meets the page.

    report_page_test.py --stlio PATH [--browser] [--screenshot OUT.png]

Writes a small collection (a sound cube; the cube open, with a facet reversed, inside out and
with an edge used three times; a file that is not STL; a sphere beyond the view's bound; cubes
whose names are HTML), runs `stlio --html` over it and checks the page as a file: one row per
file with the figures --jsonl gives, every name escaped, nothing outside the page referred to,
the large mesh reduced in the view only, the page refused or left alone where it must be, and
nothing left of it when the run is stopped.

With --browser the page is opened in headless Chromium (skipped, exit 77, where it is absent):
the table's rows, the filter that leaves the broken files, sorting, a click that shows a part in
3D (its pixels in a screenshot are not blank) and no error in the page's console. --screenshot
keeps that screenshot (the README's doc/report-page.png is made so).
"""

import argparse
import base64
import html.parser
import json
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77

# A unit cube's corners and its twelve triangles, counterclockwise seen from outside.
CORNERS = [(x, y, z) for x in (0, 1) for y in (0, 1) for z in (0, 1)]
CUBE = [(0, 3, 2), (0, 1, 3), (4, 7, 5), (4, 6, 7), (0, 5, 1), (0, 4, 5),
        (2, 7, 6), (2, 3, 7), (0, 6, 4), (0, 2, 6), (1, 7, 3), (1, 5, 7)]


def ascii_stl(name, triangles):
    lines = [f"solid {name}"]
    for tri in triangles:
        lines.append("  facet normal 0 0 0\n    outer loop")
        lines += [f"      vertex {x} {y} {z}" for x, y, z in tri]
        lines.append("    endloop\n  endfacet")
    lines.append(f"endsolid {name}\n")
    return "\n".join(lines).encode()


def binary_stl(triangles):
    out = bytearray(b"sphere".ljust(80, b" "))
    out += struct.pack("<I", len(triangles))
    for tri in triangles:
        out += struct.pack("<12fH", 0, 0, 0, *[c for corner in tri for c in corner], 0)
    return bytes(out)


def cube(faces=CUBE, offset=(0, 0, 0)):
    return [tuple(tuple(c + o for c, o in zip(CORNERS[i], offset)) for i in face)
            for face in faces]


def sphere(rings, segments):
    """A closed UV sphere facing outwards: 2 * segments * (rings - 1) triangles."""
    def at(r, s):
        theta, phi = math.pi * r / rings, 2 * math.pi * s / segments
        return (10 * math.sin(theta) * math.cos(phi), 10 * math.sin(theta) * math.sin(phi),
                10 * math.cos(theta))
    tris = []
    for r in range(rings):
        for s in range(segments):
            a, b = at(r, s), at(r, s + 1)
            c, d = at(r + 1, s), at(r + 1, s + 1)
            if r > 0:
                tris.append((a, c, b))
            if r < rings - 1:
                tris.append((b, c, d))
    return tris


BIG_TRIANGLES = 2 * 160 * (160 - 1)  # past the view's bound of 20,000 a part

# name -> (bytes, sound, outcome)
HOSTILE_NAMES = ["<script>.stl", "\"><img src=x onerror=alert(1)>.stl", "it's & <b>.stl"]


def collection():
    files = {
        "sound.stl": (ascii_stl("sound", cube()), True, "complete"),
        "open.stl": (ascii_stl("open", cube(CUBE[1:])), False, "complete"),
        "reversed.stl": (ascii_stl("reversed", cube([CUBE[0][::-1]] + CUBE[1:])), False,
                         "complete"),
        "inside-out.stl": (ascii_stl("inside", cube([f[::-1] for f in CUBE])), False, "complete"),
        # A fourth triangle on the cube's edge 0-2: that edge is used by three.
        "overused.stl": (ascii_stl("over", cube() + [((0, 0, 0), (0, 1, 0), (0.5, 0.5, 2))]),
                         False, "complete"),
        "garbage.stl": (b"not an STL file", False, "not opened"),
        "sphere.stl": (binary_stl(sphere(160, 160)), True, "complete"),
    }
    for name in HOSTILE_NAMES:
        # The title too is HTML: the page does not show it, but it must not leak in.
        files[name] = (ascii_stl("</script><script>alert(2)</script>", cube()), True, "complete")
    return files


class PageTable(html.parser.HTMLParser):
    """The rows of the page's table: each row's cells as text, and its classes."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.parts, self.srcs, self.hrefs, self.csp = [], [], [], [], None
        self._cell = None
        self._in_body = False
        self._script = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and attrs.get("http-equiv") == "Content-Security-Policy":
            self.csp = attrs.get("content")
        if "src" in attrs:
            self.srcs.append(attrs["src"])
        if "href" in attrs:
            self.hrefs.append(attrs["href"])
        if tag == "tbody":
            self._in_body = True
        elif tag == "tr" and self._in_body:
            self.rows.append({"classes": attrs.get("class", "").split(), "cells": [],
                              "values": []})
        elif tag == "td" and self._in_body:
            self._cell = []
            self.rows[-1]["values"].append(attrs.get("data-v"))
        elif tag == "script" and self._in_body and attrs.get("class") == "part":
            self._script = []

    def handle_endtag(self, tag):
        if tag == "td" and self._cell is not None:
            self.rows[-1]["cells"].append("".join(self._cell))
            self._cell = None
        elif tag == "tbody":
            self._in_body = False
        elif tag == "script" and self._script is not None:
            self.parts.append((len(self.rows) - 1, json.loads("".join(self._script))))
            self._script = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell.append(data)
        if self._script is not None:
            self._script.append(data)


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(stlio, *args, cwd=None):
    return subprocess.run([stlio, *args], capture_output=True, cwd=cwd)


def page_checks(stlio, folder, files, page):
    result = run(stlio, "-q", "-j", "4", "--html", page, folder)
    check(result.returncode == 1, f"the run's status is 1 (a file not opened), not "
          f"{result.returncode}: {result.stderr.decode(errors='replace')}")
    check(os.path.isfile(page), "the page is written")
    leftovers = [n for n in os.listdir(os.path.dirname(page)) if n.endswith(".part")]
    check(not leftovers, f"no .part file is left beside the page: {leftovers}")
    text = open(page, encoding="utf-8").read()

    table = PageTable()
    table.feed(text)
    check(len(table.rows) == len(files), f"one row per file: {len(table.rows)} rows for "
          f"{len(files)} files")

    jsonl = run(stlio, "-q", "--jsonl", folder)
    reports = {os.path.basename(d["path"]): d for d in map(json.loads, jsonl.stdout.splitlines())}
    by_name = {}
    for row in table.rows:
        by_name[os.path.basename(row["cells"][1])] = row
    for name, (_, sound, outcome) in files.items():
        row = by_name.get(name)
        check(row is not None, f"a row for {name!r}")
        if row is None:
            continue
        check(row["cells"][2] == outcome, f"{name}: outcome {row['cells'][2]!r}, not {outcome!r}")
        check(("broken" in row["classes"]) == (not sound), f"{name}: filtered as "
              f"{'broken' if not sound else 'sound'}: classes {row['classes']}")
        mesh = reports[name].get("mesh")
        if mesh:
            check(row["cells"][3] == str(mesh["triangles"]),
                  f"{name}: triangles {row['cells'][3]}, --jsonl {mesh['triangles']}")
            check(row["cells"][4] == ("yes" if mesh["closed"] else "no"), f"{name}: closed")
    check(by_name.get("open.stl", {"cells": [""] * 8})["cells"][7] == "3 open edges",
          "open.stl's defects are its 3 open edges")
    check("1 shell faces the wrong way" in by_name.get("inside-out.stl",
                                                      {"cells": [""] * 8})["cells"][7],
          "inside-out.stl's shell faces the wrong way")

    # Every name is text, never markup: the hostile names appear escaped only.
    for name in HOSTILE_NAMES:
        check(name not in text, f"{name!r} appears unescaped")
    check("alert(2)" not in text, "a file's title does not get into the page")
    check(text.count("<script") == 3 + len(table.parts),
          "the page's only scripts are its colours, three.js, its own and the parts' data")

    # Nothing outside the page: no source but data:, no link, a policy that refuses the rest.
    check(all(s.startswith("data:image/png;base64,") for s in table.srcs),
          f"every src is a data: URI: {[s[:40] for s in table.srcs if not s.startswith('data:')]}")
    check(not table.hrefs, f"no href: {table.hrefs[:3]}")
    pictures = [base64.b64decode(s.split(",", 1)[1]) for s in table.srcs]
    with_mesh = sum(1 for _, _, outcome in files.values() if outcome == "complete")
    check(len(pictures) == with_mesh, f"a picture for each of the {with_mesh} meshes: "
          f"{len(pictures)}")
    check(all(p[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", p[16:24]) == (96, 96)
              for p in pictures), "each picture is a PNG of 96 by 96 pixels")
    check(table.csp and "default-src 'none'" in table.csp, "a policy that allows no request")
    check(not re.search(r"<link|@import|url\(", text), "no stylesheet or resource is linked")

    # The sphere is reduced in its view, and only there.
    parts = {os.path.basename(table.rows[i]["cells"][1]): p for i, p in table.parts}
    big = parts.get("sphere.stl", [{}])[0]
    check(big.get("meshTriangles") == BIG_TRIANGLES, f"the sphere's view knows its "
          f"{BIG_TRIANGLES} triangles: {big.get('meshTriangles')}")
    shown = big.get("shownTriangles", 0)
    check(0 < shown <= 20000, f"the sphere's view shows at most 20000 triangles: {shown}")
    indices = base64.b64decode(big.get("triangles", ""))
    check(len(indices) == shown * 3 * (4 if big.get("wide") else 2),
          "the view's triangles are its shown triangles' indices")
    check(by_name["sphere.stl"]["cells"][3] == str(BIG_TRIANGLES), "the table's figure is whole")
    openEdges = parts.get("open.stl", [{}])[0]
    check(len(base64.b64decode(openEdges.get("edges", [""])[0])) == 3 * 12,
          "the open cube's view holds its 3 open edges")
    check(parts.get("inside-out.stl", [{}])[0].get("turnedFrom") == 0,
          "the inside-out cube's triangles are all of a shell that faces the wrong way")


def refusal_checks(stlio, folder, scratch):
    # The page may not replace an input: the run stops before anything is written.
    victim = os.path.join(folder, "sound.stl")
    before = open(victim, "rb").read()
    result = run(stlio, "--html", victim, folder)
    check(result.returncode == 64, f"--html an input is a usage error: {result.returncode}")
    check(open(victim, "rb").read() == before, "the input is left as it was")
    # A page that cannot be made ends the run first.
    result = run(stlio, "--html", os.path.join(scratch, "no-such-folder", "r.html"), victim)
    check(result.returncode == 1 and b"--html" in result.stderr and not result.stdout,
          f"a page in a missing folder: status 1 before any report: {result.returncode}")
    # A page of that name stays until the new one is whole; the new one replaces it.
    page = os.path.join(scratch, "again.html")
    with open(page, "w") as old:
        old.write("old page")
    result = run(stlio, "-q", "--html", page, victim)
    check(result.returncode == 0 and open(page).read().startswith("<!DOCTYPE html>"),
          "a second run replaces the page")
    result = run(stlio, "--html", os.path.join(scratch, "folder") + "/", victim)
    check(result.returncode == 64, "--html naming a folder is a usage error")


def interruption_checks(stlio, folder, scratch):
    # Stopped while it writes, the run leaves neither the page nor its .part file: many links to
    # the sphere keep it busy for a while after the page's file is made.
    many = os.path.join(scratch, "many")
    os.mkdir(many)
    for i in range(400):
        os.symlink(os.path.join(folder, "sphere.stl"), os.path.join(many, f"{i:03d}.stl"))
    out = os.path.join(scratch, "stopped")
    os.mkdir(out)
    run = subprocess.Popen([stlio, "-q", "--html", os.path.join(out, "r.html"), many],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(2000):
        if os.listdir(out) or run.poll() is not None:
            break
        time.sleep(0.005)
    made = os.listdir(out)
    run.send_signal(signal.SIGTERM)
    status = run.wait()
    check(made and made[0].endswith(".part"), f"the page is written through a .part file: {made}")
    check(status == -signal.SIGTERM, f"the run ends as killed by SIGTERM: {status}")
    check(os.listdir(out) == [], f"nothing is left of a stopped run: {os.listdir(out)}")


# The browser's part: a copy of the page with a hook at the top of its head that records errors,
# and a script at the end of its body that works the page as a person would and writes what it
# saw into the DOM, which --dump-dom prints.
ERROR_HOOK = """<script>window.__errors = [];
window.addEventListener('error', function (e) { window.__errors.push(String(e.message)); });
['error', 'warn'].forEach(function (level) {
  var original = console[level];
  console[level] = function () {
    window.__errors.push(level + ': ' + Array.prototype.join.call(arguments, ' '));
    original.apply(console, arguments);
  };
});</script>"""

ACTIONS = """<script>(function () {
  var r = { errors: window.__errors };
  var body = document.getElementById('files').tBodies[0];
  function visible() {
    return Array.prototype.filter.call(body.rows, function (row) {
      return row.offsetParent !== null; }).map(function (row) { return row.cells[1].textContent; });
  }
  r.rows = body.rows.length;
  r.visible = visible().length;
  document.getElementById('broken-only').click();
  r.broken = visible();
  document.getElementById('broken-only').click();
  r.visibleAgain = visible().length;
  var triangles = document.querySelectorAll('#files thead th')[3];
  triangles.click();
  triangles.click();
  r.sorted = Array.prototype.map.call(body.rows, function (row) {
    return row.cells[3].getAttribute('data-v'); });
  var target = Array.prototype.filter.call(body.rows, function (row) {
    return /inside-out\\.stl$/.test(row.cells[1].textContent); })[0];
  target.click();
  r.caption = document.getElementById('view-caption').textContent;
  var view = document.getElementById('view');
  var rect = view.getBoundingClientRect();
  r.rect = [rect.left, rect.top, rect.width, rect.height];
  var copy = document.createElement('canvas');
  copy.width = view.width; copy.height = view.height;
  var g = copy.getContext('2d');
  g.drawImage(view, 0, 0);
  var pixels = g.getImageData(0, 0, copy.width, copy.height).data, colours = {};
  for (var i = 0; i < pixels.length; i += 4 * 7)
    colours[pixels[i] + ',' + pixels[i + 1] + ',' + pixels[i + 2]] = 1;
  r.viewColours = Object.keys(colours).length;
  var out = document.createElement('pre');
  out.id = 'test-result';
  out.style.display = 'none';
  out.textContent = JSON.stringify(r);
  document.body.appendChild(out);
})();</script>"""

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--use-angle=swiftshader",
                  "--enable-unsafe-swiftshader", "--hide-scrollbars", "--mute-audio",
                  "--no-first-run", "--window-size=1400,900", "--virtual-time-budget=10000"]


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        if shutil.which(name):
            return shutil.which(name)
    return None


def png_pixels(data):
    """The RGB(A) rows of an 8-bit, non-interlaced PNG, as lists of bytes per row."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunk = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            assert depth == 8 and interlace == 0 and colour in (2, 6)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                corner = previous[i - channels] if i >= channels else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def browser_checks(page, files, scratch, screenshot):
    chromium = find_chromium()
    if not chromium:
        print("SKIP: no chromium")
        return SKIP
    text = open(page, encoding="utf-8").read()
    hooked = os.path.join(scratch, "hooked.html")
    with open(hooked, "w", encoding="utf-8") as out:
        out.write(text.replace("<head>\n", "<head>\n" + ERROR_HOOK + "\n", 1)
                  .replace("</body>", ACTIONS + "\n</body>", 1))
    # No request may leave the machine: every host name fails to resolve.
    flags = CHROMIUM_FLAGS + ["--host-resolver-rules=MAP * ~NOTFOUND"]
    dumped = subprocess.run([chromium, *flags, "--dump-dom", "file://" + hooked],
                            capture_output=True, timeout=120)
    found = re.search(rb'<pre id="test-result"[^>]*>(.*?)</pre>', dumped.stdout, re.S)
    check(found is not None, "the page's test script ran: " +
          dumped.stderr.decode(errors="replace")[-2000:])
    if not found:
        return 1
    r = json.loads(html.unescape(found.group(1).decode()))
    broken = sorted(name for name, (_, sound, _) in files.items() if not sound)
    check(r["errors"] == [], f"no error or warning in the console: {r['errors']}")
    check(r["rows"] == len(files) and r["visible"] == len(files), f"every row shows: {r}")
    check(sorted(os.path.basename(n) for n in r["broken"]) == broken,
          f"the filter shows only the broken files: {r['broken']}")
    check(r["visibleAgain"] == len(files), "unticked, every row shows again")
    figures = [float(v) for v in r["sorted"] if v]
    check(figures == sorted(figures, reverse=True) and r["sorted"][-1] == "",
          f"two clicks on 'triangles' sort the most first, files without a mesh last: "
          f"{r['sorted']}")
    check(r["caption"].endswith("inside-out.stl"), f"the view names its part: {r['caption']}")
    check(r["viewColours"] > 3, f"the 3D view draws: {r['viewColours']} colours")

    shot = screenshot or os.path.join(scratch, "page.png")
    subprocess.run([chromium, *flags, f"--screenshot={shot}", "file://" + hooked],
                   capture_output=True, timeout=120)
    check(os.path.isfile(shot), "a screenshot is taken")
    if os.path.isfile(shot):
        width, height, channels, rows = png_pixels(open(shot, "rb").read())
        left, top, w, h = (int(v) for v in r["rect"])
        values = [rows[y][x * channels + c] for y in range(top, min(top + h, height), 3)
                  for x in range(left, min(left + w, width), 3) for c in range(3)]
        mean = sum(values) / max(len(values), 1)
        variance = sum((v - mean) ** 2 for v in values) / max(len(values), 1)
        check(variance > 100, f"the view's area of the screenshot is not blank: variance "
              f"{variance:.1f}")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stlio", required=True)
    parser.add_argument("--browser", action="store_true")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    files = collection()
    with tempfile.TemporaryDirectory(prefix="stlio-page-") as scratch:
        folder = os.path.join(scratch, "parts")
        os.mkdir(folder)
        for name, (data, _, _) in files.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        page = os.path.join(scratch, "out", "report.html")
        os.mkdir(os.path.dirname(page))
        if args.browser:
            if not find_chromium():
                print("SKIP: no chromium")
                return SKIP
            # Named from the scratch folder, the files are parts/NAME.stl on the screenshot.
            run(os.path.abspath(args.stlio), "-q", "--html", page, "parts", cwd=scratch)
            status = browser_checks(page, files, scratch, args.screenshot)
            if status == SKIP:
                return SKIP
        else:
            page_checks(args.stlio, folder, files, page)
            refusal_checks(args.stlio, folder, scratch)
            interruption_checks(args.stlio, folder, scratch)
    print(f"{'FAILED' if failures else 'passed'}: {len(failures)} of the checks failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
