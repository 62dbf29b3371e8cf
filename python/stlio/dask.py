"""Reports on whole collections of STL files with ``dask.distributed``.

Every file is one task (or small files a batch of them) that runs :func:`stlio.report` on a
worker; the reports come back in input order, one JSON document a line, as ``stlio --jsonl``
writes them. A file whose task fails (a worker lost, an exception) is still a row, with the
outcome ``"internal error"`` and the failure in words: no file is ever left out.

From the shell, against a running scheduler or a local cluster of N workers::

    python3 -m stlio.dask FOLDER --scheduler tcp://scheduler:8786 > reports.jsonl
    python3 -m stlio.dask FOLDER --workers 4 > reports.jsonl
"""

import argparse
import json
import os
import sys

import stlio


def stl_files(folder):
    """The regular files named ``.stl`` (in any case) under ``folder``, sorted by path."""
    found = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            path = os.path.join(root, name)
            if name.lower().endswith(".stl") and os.path.isfile(path):
                found.append(path)
    return sorted(found)


def _report_batch(paths, options):
    return [stlio.report(path, **options) for path in paths]


def _failed(path, error):
    return {"path": path, "outcome": "internal error", "exitStatus": 3, "log": [],
            "error": {"reason": f"the task failed: {error}", "code": 0, "message": ""}}


def _batches(paths, batch_bytes):
    """Consecutive runs of paths of about `batch_bytes` together; a large file is one alone."""
    batch, size = [], 0
    for path in paths:
        try:
            bytes_ = os.path.getsize(path)
        except OSError:
            bytes_ = 0
        if batch and size + bytes_ > batch_bytes:
            yield batch
            batch, size = [], 0
        batch.append(path)
        size += bytes_
    if batch:
        yield batch


def report_files(paths, client, *, batch_bytes=4 << 20, **options):
    """Yields the report (a ``dict``) of every path, in the order given, computed on the
    cluster of ``client`` (a ``dask.distributed.Client``). Files smaller than ``batch_bytes``
    together share a task. ``options`` are those of :func:`stlio.report`."""
    paths = list(paths)
    batches = list(_batches(paths, batch_bytes))
    futures = client.map(_report_batch, batches, options=options, pure=False)
    try:
        for batch, future in zip(batches, futures):
            try:
                reports = future.result()
            except Exception as error:  # the task's failure is the files' outcome
                reports = [_failed(path, error) for path in batch]
            yield from reports
    finally:
        client.cancel(futures)


def write_jsonl(paths, client, out, **options):
    """Writes the reports of `paths` to `out`, one JSON document a line, in input order;
    returns the highest exit status among them (0 when all are complete)."""
    status = 0
    for report in report_files(paths, client, **options):
        out.write(json.dumps(report, ensure_ascii=False, separators=(",", ":")) + "\n")
        status = max(status, report.get("exitStatus", 3))
    return status


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m stlio.dask", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="+", help="STL files or folders to walk")
    parser.add_argument("--scheduler", help="address of a running scheduler")
    parser.add_argument("--workers", type=int, default=2,
                        help="workers of a local cluster when no scheduler is named")
    args = parser.parse_args(argv)
    from dask.distributed import Client, LocalCluster

    paths = []
    for path in args.paths:
        paths += stl_files(path) if os.path.isdir(path) else [path]
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        client = Client(LocalCluster(n_workers=args.workers, threads_per_worker=1,
                                     dashboard_address=None))
    with client:
        return write_jsonl(paths, client, sys.stdout)


if __name__ == "__main__":
    sys.exit(main())
