"""One opening of the file per import, and what changes in the file after it, told as the tool
tells it."""

import json
import os
import shutil
import subprocess
import sys

import pytest

import stlio
from conftest import SAMPLE, SAMPLE_BINARY, TETRAHEDRON, ascii_stl, binary_stl

# Reads one file with stlio.read (argv[1]) and prints what it gave as JSON.
READ_ONE = """
import json, sys, stlio
try:
    mesh = stlio.read(sys.argv[1])
    print(json.dumps({"outcome": "complete", "triangles": len(mesh.triangles)}))
except stlio.StlError as e:
    print(json.dumps({"outcome": e.outcome, "reason": e.reason, "trianglesRead": e.triangles_read}))
"""


def read_in_a_process(path, *, env=None, prefix=()):
    done = subprocess.run([*prefix, sys.executable, "-c", READ_ONE, path], env=env,
                          capture_output=True, encoding="utf-8", check=True)
    return json.loads(done.stdout.splitlines()[-1])


def strace_works():
    return shutil.which("strace") and subprocess.run(
        ["strace", "-f", "-o", os.devnull, "true"], capture_output=True).returncode == 0


@pytest.mark.skipif(not strace_works(), reason="strace is not installed, or may not trace here")
@pytest.mark.parametrize("data", [
    None,  # the ASCII sample
    binary_stl(TETRAHEDRON),
    ascii_stl(TETRAHEDRON) + ascii_stl(TETRAHEDRON, "second"),  # two solids: refused
    b"solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n" + b" " * 80,  # malformed
], ids=["ascii", "binary", "twoSolids", "malformed"])
def test_each_read_opens_the_file_once(tmp_path, data):
    path = SAMPLE if data is None else str(tmp_path / "part.stl")
    if data is not None:
        (tmp_path / "part.stl").write_bytes(data)
    log = tmp_path / "strace.log"
    read_in_a_process(path, prefix=["strace", "-f", "-e", "trace=open,openat", "-o", str(log)])
    opens = [line for line in log.read_text().splitlines() if f'"{path}"' in line]
    assert len(opens) == 1, opens


def test_a_count_grown_after_the_opening_is_too_large_as_in_the_tool(write):
    # A file of 4 facets whose count becomes one the importer cannot hold just before the binary
    # reader reads it again.
    path = write("grown.stl", binary_stl(TETRAHEDRON))
    env = dict(os.environ, LD_PRELOAD=os.environ["STLIO_COUNT_CHANGE"], STLIO_CHANGE_FILE=path,
               STLIO_CHANGE_COUNT="715827883")
    told = read_in_a_process(path, env=env)
    assert told == {"outcome": "too large", "trianglesRead": 0,
                    "reason": "too large: the facet count, 4 when the file was opened, had grown "
                              "beyond what the importer can hold (at most 715827882) when it was "
                              "read"}
    write("grown.stl", binary_stl(TETRAHEDRON))
    done = subprocess.run([os.environ["STLIO_TOOL"], "--json", path], env=env,
                          capture_output=True, encoding="utf-8")
    tool = json.loads(done.stdout)["files"][0]
    assert (done.returncode, tool["outcome"], tool["error"]["reason"]) == (3, "too large",
                                                                         told["reason"])
