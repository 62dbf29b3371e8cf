"""The inputs stlio is tested on too (tests/support/shared_inputs.json, whose "about" says how an
input is written): read() and report() tell of each what the tool tells, the same outcome,
reason, hint, title and counts."""

import json
import os
import struct

import pytest

import stlio
from conftest import SOURCE_DIR

with open(os.path.join(SOURCE_DIR, "tests", "support", "shared_inputs.json"), "rb") as table:
    INPUTS = json.load(table)["inputs"]

UNIT_FACET = (b"  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n"
              b"      vertex 0 1 0\n    endloop\n  endfacet\n")
UNIT_RECORD = struct.pack("<12fH", 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0)


def table_bytes(text):
    """A string of the table as the bytes it stands for: each character one byte."""
    return text.encode("latin-1")


def piece_bytes(piece):
    if isinstance(piece, str):
        return table_bytes(piece)
    if "repeat" in piece:
        return table_bytes(piece["repeat"]) * piece["times"]
    facets = piece.get("facets", 1)
    if "binary" in piece:
        title = table_bytes(piece["binary"])[:80].ljust(80, b"\0")
        return title + struct.pack("<I", piece.get("count", facets)) + UNIT_RECORD * facets
    name = table_bytes(piece["solid"])
    solid = b"solid " + name + b"\n" + UNIT_FACET * facets + b"endsolid " + name + b"\n"
    if "line" in piece:
        solid = table_bytes(piece["line"]) + solid[solid.index(b"\n") + 1:]
    return solid


def make_input(entry, folder):
    """Makes the input of `entry` in `folder`; returns its path."""
    given = entry["input"]
    path = str(folder / entry["file"])
    if "path" in given:
        return given["path"]
    if "fifo" in given:
        os.mkfifo(path)
    elif "bytes" in given:
        data = b"".join(piece_bytes(piece) for piece in given["bytes"])
        if given.get("upper"):
            data = data.upper()
        data = data[:given.get("cut", len(data))]
        with open(path, "wb") as out:
            out.write(data)
        if given.get("sparse"):
            os.truncate(path, 84 + 50 * given["bytes"][0]["count"])
    return path


def expected(entry):
    """What the tool tells of the entry, in the names the module's objects give it."""
    told = {"outcome": entry["outcome"]}
    if entry["outcome"] != "complete":
        told.update(reason=entry["reason"], hint=entry.get("hint", ""), code=entry["code"],
                    message=entry.get("message", ""))
    for key in ("format", "title", "trianglesRead", "verticesRead", "mesh"):
        if key in entry:
            told[key] = entry[key]
    return told


def failure_line(entry):
    """The tool's line after "stlio: PATH: " for a failure."""
    line = entry["reason"]
    if entry["outcome"] in ("malformed", "too large"):
        line += ", the model has no product"
    if entry["code"]:
        message = entry.get("message")
        line += f" (error {entry['code']}: {message})" if message else f" (error {entry['code']})"
    if "hint" in entry:
        line += f"; {entry['hint']}"
    return line


def present(told):
    return {key: value for key, value in told.items() if value is not None}


def told_by_read(path):
    """What read() tells: its mesh's title and counts, or its exception's words."""
    try:
        mesh = stlio.read(path)
    except stlio.StlError as failure:
        assert isinstance(failure, stlio.StlOpenError if failure.outcome == "not opened"
                          else stlio.StlDataError)
        return present({"outcome": failure.outcome, "reason": failure.reason,
                        "hint": failure.hint, "code": failure.code, "message": failure.message,
                        "format": failure.format, "title": failure.title,
                        "trianglesRead": failure.triangles_read,
                        "verticesRead": failure.vertices_read}), str(failure)
    return {"outcome": "complete", "format": mesh.format, "title": mesh.title,
            "mesh": {"vertices": len(mesh.vertices), "triangles": len(mesh.triangles)}}, None


def told_by_report(report):
    """What report() tells, in the same names."""
    told = {"outcome": report["outcome"], "format": report.get("format"),
            "title": report.get("header"), "trianglesRead": report.get("trianglesRead"),
            "verticesRead": report.get("verticesRead")}
    if "error" in report:
        error = report["error"]
        told.update(reason=error["reason"], hint=error.get("hint", ""), code=error["code"],
                    message=error.get("message", ""))
    if "mesh" in report:
        told["mesh"] = {key: report["mesh"][key] for key in ("vertices", "triangles")}
    return present(told)


@pytest.mark.parametrize("entry", INPUTS, ids=[entry["name"] for entry in INPUTS])
def test_read_and_report_tell_what_the_tool_tells(entry, tmp_path):
    path = make_input(entry, tmp_path)
    want = expected(entry)
    told, text = told_by_read(path)
    if entry["outcome"] == "complete":
        # A mesh's counts are its arrays'; what the reader read is the report's.
        assert told == {key: value for key, value in want.items() if not key.endswith("Read")}
    else:
        assert told == want
        assert text == f"{path}: {failure_line(entry)}"
    report = stlio.report(path)
    assert told_by_report(report) == want
    assert report["exitStatus"] == entry["status"]
