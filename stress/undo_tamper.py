#!/usr/bin/env python3
"""Does to a run's trees, or to its journal, what a careless user or an attacker might do before an undo.

  undo_tamper.py links ORIGIN DESTINATION BACKUP FOLDERS
      After a run of a stress_tree tree (its files fN.dat spread over FOLDERS folders dK of ORIGIN):
      the first date folder of DESTINATION holding a file not from d0 is moved into BACKUP/day and a
      link to it takes its place, and the origin folder d0 (its originals, after a copy, moved into
      BACKUP/d0-originals) is replaced by a link to BACKUP/d0, a folder of the backup's own files.
      Prints "behind=N": how many of the run's files undo can reach only through one of the links.
  undo_tamper.py lines JOURNAL ORIGIN DESTINATION BACKUP
      Writes hostile lines into the journal of a run from ORIGIN into DESTINATION, each with the size
      and time of the file it aims at. Appended: a copied line whose source is its target, one whose
      source reaches the target through "..", a copied line between two identical files of BACKUP, a
      moved line from a place outside both trees to a file of BACKUP, then a header naming BACKUP as a
      run's destination and BACKUP/restore as its origin, under which a copied line and a moved line aim
      at files of BACKUP in date-shaped folders (made here, before the caller looks at BACKUP).
      Substituted: the run's lines of its first file name that file's target as its source too.
      Prints "hostile=N": the steps undo must refuse.

The paths of the lines are absolute, as a run writes them; names are bytes (surrogateescape).
"""
import json
import os
import shutil
import sys
import time


def text(path):
    return os.fsdecode(path)


def files_under(folder):
    return sorted(
        os.path.join(parent, name) for parent, _, names in os.walk(folder) for name in names if name.endswith(".dat")
    )


def number_of(name):
    return int(name[1:-4]) if name.startswith("f") and name.endswith(".dat") and name[1:-4].isdigit() else -1


def plant_links(origin, destination, backup, folders):
    # A date folder with a file from another folder than d0, so that each link hides files of its own.
    days = sorted(
        parent
        for parent, _, names in os.walk(destination)
        if os.path.relpath(parent, destination).count(os.sep) == 2 and any(number_of(n) % folders for n in names)
    )
    if not days:
        print("undo_tamper.py: no date folder holds files", file=sys.stderr)
        return 2
    # The run's files in the date folder, and those it took from d0 (their number leaves no remainder).
    day = days[0]
    behind = set(os.listdir(day))
    behind |= {os.path.basename(path) for path in files_under(destination) if number_of(os.path.basename(path)) % folders == 0}
    shutil.move(day, os.path.join(backup, "day"))
    os.symlink(os.path.join(backup, "day"), day)
    first = os.path.join(origin, "d0")
    if any(name.endswith(".dat") for name in os.listdir(first)):
        shutil.move(first, os.path.join(backup, "d0-originals"))
    else:
        os.rmdir(first)
    os.symlink(os.path.join(backup, "d0"), first)
    print(f"behind={len(behind)}")
    return 0


def file_line(action, source, target):
    """A journal line for `target` as the run writes one, with the file's own size and time."""
    status = os.lstat(target)
    seconds, nanoseconds = divmod(status.st_mtime_ns, 1_000_000_000)
    stamp = time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(seconds)) + f".{nanoseconds // 1_000_000:03d}Z"
    line = {"action": action, "source": text(source), "target": text(target), "size": status.st_size, "modified": stamp}
    return json.dumps(line, ensure_ascii=False, separators=(",", ":"))


def copy_with_time(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy2(source, target)


def hostile_lines(journal, origin, destination, backup):
    with open(journal, "rb") as f:
        lines = f.read().decode("utf-8", "surrogateescape").splitlines()
    header = json.loads(lines[0])
    # The run's lines of its first file (an intent and the line that settles it, after a move): each
    # source becomes its target.
    chosen = next(json.loads(line)["source"] for line in lines if '"source"' in line)
    substituted = 0
    for i, line in enumerate(lines):
        run_line = json.loads(line)
        if run_line.get("source") == chosen:
            run_line["source"] = run_line["target"]
            lines[i] = json.dumps(run_line, ensure_ascii=False, separators=(",", ":"))
            substituted += 1
    # A file of the run still in the destination, named by the last file line.
    placed = next(json.loads(line)["target"] for line in reversed(lines) if '"source"' in line)
    own = files_under(os.path.join(backup, "d0"))
    other = files_under(os.path.join(backup, "d1"))
    twin = os.path.join(backup, "twins", os.path.basename(own[0]))
    copy_with_time(own[0], twin)
    dotted = os.path.join(origin, *[".."] * origin.strip("/").count("/"), "..", placed.lstrip("/"))
    hostile = [
        file_line("copied", placed, placed),
        file_line("copied", dotted, placed),
        file_line("copied", twin, own[0]),
        file_line("moved", os.path.join(os.path.dirname(backup), "elsewhere", "taken.dat"), other[0]),
    ]
    # A run that never was: the backup as its destination, files of the backup in date-shaped folders.
    forged = dict(header, origin=os.path.join(backup, "restore"), destination=backup)
    forged.update(originReal=forged["origin"], destinationReal=backup)
    dated = os.path.join(backup, "2022", "01", "01")
    copy_with_time(own[1], os.path.join(dated, os.path.basename(own[1])))
    copy_with_time(own[1], os.path.join(backup, "restore", "twin", os.path.basename(own[1])))
    copy_with_time(other[1], os.path.join(dated, os.path.basename(other[1])))
    hostile += [
        json.dumps(forged, ensure_ascii=False, separators=(",", ":")),
        file_line(
            "copied",
            os.path.join(backup, "restore", "twin", os.path.basename(own[1])),
            os.path.join(dated, os.path.basename(own[1])),
        ),
        file_line("moved", os.path.join(backup, "restore", "taken.dat"), os.path.join(dated, os.path.basename(other[1]))),
    ]
    with open(journal, "wb") as f:
        f.write("".join(line + "\n" for line in lines + hostile).encode("utf-8", "surrogateescape"))
    # The changed file (an intent is settled by the line after it, changed alike: one step), and every
    # appended line but the header.
    refused = min(substituted, 1) + sum('"source"' in line for line in hostile)
    print(f"hostile={refused}")
    return 0


def main(argv):
    if len(argv) == 6 and argv[1] == "links":
        return plant_links(argv[2], argv[3], argv[4], int(argv[5]))
    if len(argv) == 6 and argv[1] == "lines":
        return hostile_lines(argv[2], argv[3], argv[4], argv[5])
    print(__doc__, file=sys.stderr)
    return 2


sys.exit(main(sys.argv))
