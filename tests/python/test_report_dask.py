"""stlio.report is the tool's report of a file; stlio.dask reports collections on a cluster."""

import io
import json
import os
import subprocess

import pytest

import stlio
from conftest import SAMPLE, SAMPLE_BINARY, packaged_stl_files


def tool_run(paths, *options):
    done = subprocess.run([os.environ["STLIO_TOOL"], "--json", *options, *paths],
                          capture_output=True, encoding="utf-8")
    return json.loads(done.stdout)


def tool_reports(paths, *options):
    return tool_run(paths, *options)["files"]


def collection(tmp_path):
    """The sample, the packaged files and three that give no model, in input order."""
    (tmp_path / "text.stl").write_bytes(b"not an STL file, just a line of text\n" * 3)
    (tmp_path / "short.stl").write_bytes(b"solid x\n")
    return ([SAMPLE, SAMPLE_BINARY] + packaged_stl_files() +
            [str(tmp_path / "text.stl"), str(tmp_path / "short.stl"), str(tmp_path / "gone.stl")])


@pytest.mark.parametrize("options", [[], ["--no-merge"], ["--tolerance", "0.01"]])
def test_report_is_the_tools_file_object(tmp_path, options):
    paths = collection(tmp_path)
    keywords = {"merge": "--no-merge" not in options}
    if "--tolerance" in options:
        keywords["tolerance"] = 0.01
    assert [stlio.report(path, **keywords) for path in paths] == tool_reports(paths, *options)


def test_report_with_tree_and_bad_arguments():
    assert stlio.report(SAMPLE, tree=True) == tool_reports([SAMPLE], "--tree")[0]
    with pytest.raises(ValueError):
        stlio.report(SAMPLE, merge=False, tolerance=1.0)


@pytest.fixture(scope="module")
def client():
    distributed = pytest.importorskip("dask.distributed")
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       dashboard_address=None)
    with cluster, distributed.Client(cluster) as client:
        yield client


def test_collection_on_two_workers_gives_the_tools_reports_in_order(client, tmp_path):
    import stlio.dask

    paths = collection(tmp_path)
    out = io.StringIO()
    # Small batches, so that the files spread over both workers.
    status = stlio.dask.write_jsonl(paths, client, out, batch_bytes=64 << 10)
    rows = [json.loads(line) for line in out.getvalue().splitlines()]
    run = tool_run(paths)
    assert rows == run["files"]
    assert status == run["exitStatus"]


def test_a_failed_task_is_a_row_for_each_of_its_files(client, tmp_path):
    import stlio.dask

    paths = [SAMPLE, SAMPLE_BINARY]
    rows = list(stlio.dask.report_files(paths, client, tolerance=-1.0))
    assert [row["path"] for row in rows] == paths
    assert {row["outcome"] for row in rows} == {"internal error"}
    assert "tolerance" in rows[0]["error"]["reason"]


def test_a_folder_on_the_cluster_gives_the_tools_json_lines(client, tmp_path):
    import stlio.dask

    for path in packaged_stl_files()[:12] + [SAMPLE, SAMPLE_BINARY]:
        link = tmp_path / os.path.relpath(path, "/")
        link.parent.mkdir(parents=True, exist_ok=True)
        link.symlink_to(path)
    (tmp_path / "usr" / "Z.STL").write_bytes(b"not an STL file, just text\n" * 4)
    out = io.StringIO()
    stlio.dask.write_jsonl(stlio.dask.stl_files(tmp_path), client, out)
    done = subprocess.run([os.environ["STLIO_TOOL"], "--jsonl", str(tmp_path)],
                          capture_output=True, encoding="utf-8")
    assert out.getvalue() and out.getvalue().splitlines() == done.stdout.splitlines()


def test_folder_walk_finds_stl_files_in_any_case_sorted(tmp_path):
    import stlio.dask

    for name in ["b.STL", "a.stl", "sub/c.Stl", "notes.txt", "sub/d.obj"]:
        (tmp_path / name).parent.mkdir(exist_ok=True)
        (tmp_path / name).write_bytes(b"x")
    (tmp_path / "folder.stl").mkdir()
    found = [os.path.relpath(p, tmp_path) for p in stlio.dask.stl_files(tmp_path)]
    assert found == ["a.stl", "b.STL", "sub/c.Stl"]
