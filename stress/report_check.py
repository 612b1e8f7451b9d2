#!/usr/bin/env python3
"""Compares what plivra-cli said (its --json reports) with the disk.

  report_check.py MODE DESTINATION BEFORE REPORT...
      MODE is move or copy; BEFORE lists the destination's entries before the runs (a snapshot whose
      lines start with the hex of each entry's path, or "-" when it was empty); REPORT is the --json
      output of each run (several for parallel runs). Checks that every placement's target is a
      regular file carrying the name of its source (stress_tree files name themselves in their
      header), that no file was placed by two runs or twice by one, that the source of a moved file
      is gone and the source of every failed file is still there (or was placed by another run), and
      that every new file in the destination is the target of a placement. Prints
      "reports=N placed=N failed=N mismatches=N" and the first mismatches on standard error; exits 1
      on a mismatch.

Names are bytes: the reports write a byte that is not UTF-8 as "\\udcXX", read back here with
surrogateescape.
"""
import json
import os
import stat
import sys


def fs(text):
    return text.encode("utf-8", "surrogateescape")


def entries(root):
    root = os.fsencode(root)
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            yield os.path.join(folder, name)


def header_name(path):
    with open(path, "rb") as f:
        head = f.read(1100).split(b"\n", 1)[0].split(b" ")
    if len(head) != 4 or head[0] != b"PS":
        return None, None
    return int(head[1]), bytes.fromhex(head[3].decode())


def check(mode, destination, before, reports):
    problems = []
    known = set()
    if before != "-":
        with open(before) as f:
            known = {bytes.fromhex(line.split(" ", 1)[0]) for line in f if line.strip()}
    placed_targets = set()
    placed_sources = set()
    placed_indices = {}
    failed_sources = []
    failed = 0
    for report in reports:
        try:
            with open(report, "rb") as f:
                document = json.loads(f.read().decode("utf-8", "surrogateescape"))
        except (OSError, ValueError) as error:
            problems.append(f"{report}: no report ({error})")
            continue
        for placement in document.get("placements", []):
            source, target = fs(placement["source"]), fs(placement["target"])
            if target in placed_targets:
                problems.append(f"placed twice at {target!r}")
            placed_targets.add(target)
            placed_sources.add(source)
            try:
                if not stat.S_ISREG(os.lstat(target).st_mode):
                    problems.append(f"not a file at its target: {target!r}")
                    continue
                index, name = header_name(target)
            except OSError as error:
                problems.append(f"reported placed, not on the disk: {target!r} ({error.strerror})")
                continue
            if name != os.path.basename(source):
                problems.append(f"{target!r} holds {name!r}, not the file of {source!r}")
            if index in placed_indices:
                problems.append(f"file {index} reported placed twice: {placed_indices[index]!r} and {target!r}")
            placed_indices[index] = target
            # A file already where it belongs is reported with its own path as the target.
            if mode == "move" and source != target and os.path.lexists(source):
                problems.append(f"reported moved, still at the origin: {source!r}")
        for failure in document.get("failures", []):
            failed += 1
            failed_sources.append((fs(failure["source"]), failure["text"]))
    # A file that failed is still at its origin, unless a parallel run placed it.
    for source, text in failed_sources:
        if source and not os.path.lexists(source) and source not in placed_sources:
            problems.append(f"reported failed, gone from the origin: {source!r} ({text})")
    for path in entries(destination):
        rel = os.path.relpath(path, os.fsencode(destination))
        if rel in known or not stat.S_ISREG(os.lstat(path).st_mode):
            continue
        if path not in placed_targets and not os.path.basename(path).startswith(b".plivra"):
            problems.append(f"in the destination, reported by no run: {path!r}")
    print(f"reports={len(reports)} placed={len(placed_targets)} failed={failed} mismatches={len(problems)}")
    for problem in problems[:10]:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


def main(argv):
    if len(argv) >= 5 and argv[1] in ("move", "copy"):
        return check(argv[1], argv[2], argv[3], argv[4:])
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv))
