#!/usr/bin/env python3
"""The round trip to mechanical CAD and back, checked with corvane-check --compare.

    compare_round_trip.py [--cli CORVANE_CLI] [--check CORVANE_CHECK] [--idf-reader IDF2VRML]
                          [--keep DIR] DESIGN...

For each design (a KiCad board or a design description), in a folder of its own:

- corvane-cli writes the pair in mil mode and in inch mode (the pair sent);
- unchanged: tools/mcad/mcad_return.py returns the mil-mode pair as IDF 3.0 in MM, that 3.0 pair
  again as IDF 2.0 in THOU (through MM and back: the rounding of both), and the inch-mode pair as
  IDF 3.0 in MM; corvane-check --compare must find 0 changes (text and JSON) and exit 0;
- edited: an edit of every kind, picked on the board (parts that own holes where it has them, so
  that their holes go with them; holes moved on their own of parts left alone; everything kept on
  the board so the returned pair stays free of errors), returned from the mil-mode pair as 3.0 in
  MM and from the inch-mode pair as 2.0 in THOU; the JSON must list exactly the (kind, ref)
  multiset that mcad_return.py --expect wrote, the text one line a change, and the exit status
  be 1;
- the picture: --preview writes a well-formed SVG;
- with --idf-reader idf2vrml: KiCad's strict IDF reader takes every returned 3.0 pair without a
  complaint (exit 0, nothing on stderr but its "Reading file" and "Writing file" lines).

Exit status 0 when every check passed, 1 when one failed (each failure is printed), 2 on usage.
"""

import argparse
import collections
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mcad_return  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


class Failed(Exception):
    pass


def run(command, cwd, expect_status=None):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace")
    if expect_status is not None and done.returncode not in expect_status:
        raise Failed(f"{' '.join(command)} exited {done.returncode}: {(done.stderr or done.stdout)[-600:]}")
    return done


def export(cli, design, folder, units):
    """corvane-cli on a copy of the design in `folder`: the board and library files it wrote."""
    os.makedirs(folder)
    copy = os.path.join(folder, os.path.basename(design))
    shutil.copy(design, copy)
    done = run([cli, os.path.basename(copy)] + (["--units", "mil"] if units == "mil" else []), folder, {0})
    saved = [line.rsplit(" saved as ", 1)[1] for line in done.stdout.splitlines() if " saved as " in line]
    if len(saved) != 2:
        raise Failed(f"corvane-cli did not say where it saved the pair: {done.stdout[-300:]}")
    # The "saved as" lines name the files as the window's message does, in lower case; the files
    # on the disk end in BRD and LIB.
    on_disk = {entry.lower(): entry for entry in os.listdir(folder)}
    paths = [os.path.join(folder, on_disk.get(os.path.basename(path).lower(), path)) for path in saved]
    for path in paths:
        if not os.path.isfile(path):
            raise Failed(f"corvane-cli said it saved {path}, which is not there")
    return paths


IDF_READER = None  # KiCad's idf2vrml, when given


def mcad(args, cwd):
    run([sys.executable, os.path.join(HERE, "mcad_return.py")] + args, cwd, {0})
    output = args[args.index("-o") + 1]
    if IDF_READER and output.endswith(".emn"):
        done = run([IDF_READER, "-f", os.path.basename(output), "-s", "1"], os.path.join(cwd, os.path.dirname(output)))
        complaints = [line for line in done.stderr.splitlines()
                      if not (": Reading file" in line or ": Writing file" in line)]
        if done.returncode != 0 or complaints:
            raise Failed(f"KiCad's IDF reader on {output} exited {done.returncode}: {' '.join(complaints)[:400]}")


def compare(check, returned, sent, cwd, extra=()):
    """corvane-check --compare as text and as JSON: (status, text lines, JSON document)."""
    command = [check, returned, "--compare", sent] + list(extra)
    text = run(command, cwd)
    json_run = run(command + ["--check-format", "json"], cwd)
    if text.returncode != json_run.returncode:
        raise Failed(f"text and JSON runs exited {text.returncode} and {json_run.returncode}")
    if text.returncode not in (0, 1):
        raise Failed(f"{' '.join(command)} exited {text.returncode}: {(text.stdout + text.stderr)[-800:]}")
    try:
        document = json.loads(json_run.stdout)
    except ValueError as error:
        raise Failed(f"the JSON output does not parse: {error}")
    return text.returncode, text.stdout.splitlines(), document


KINDS = {"moved", "turned", "side", "removed", "added", "status", "package", "height", "outline", "offset",
         "board-outline", "thickness", "hole-added", "hole-removed", "hole-moved", "not-compared"}


def check_same(check, returned, sent, cwd, what):
    status, lines, document = compare(check, returned, sent, cwd)
    if status != 0 or document["changes"] or not lines or not lines[-1].startswith("compare: 0 changes"):
        shown = "; ".join(f"{c['file']}:{c['line']}: {c['kind']}: {c['subject']}: {c['message']}"
                          for c in document["changes"][:5])
        raise Failed(f"{what}: exit {status}, {len(document['changes'])} changes where none were made: {shown}")


def multiset(changes):
    return collections.Counter((c["kind"], c.get("ref")) for c in changes)


# --- Picking the edits -----------------------------------------------------------------------


def pick_edits(pair, version):
    """An edit of every kind that applies to this board and keeps the returned pair free of errors."""
    loops = mcad_return.loops_of(pair["outline"])
    board = next(loop for loop in loops if loop[0][0] == 0)
    polygon = mcad_return.loop_points(board)
    xs, ys = [p[0] for p in polygon], [p[1] for p in polygon]
    centre = ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)
    counts = collections.Counter(p["ref"] for p in pair["parts"])
    holes_of = collections.defaultdict(list)
    for hole in pair["holes"]:
        holes_of[hole["owner"]].append(hole)
    blocks_used = collections.Counter((p["package"], p["partNumber"]) for p in pair["parts"])
    # Two holes for the hole edits, of different owners where the board has them; their parts are
    # left alone. A board of one hole has it moved and none removed.
    kept = []
    for hole in pair["holes"]:
        if len(kept) < 2 and (not kept or hole["owner"] != kept[0]["owner"]):
            kept.append(hole)
    if len(kept) < 2 and len(pair["holes"]) >= 2:
        kept = pair["holes"][:2]
    if not kept:
        raise Failed("the board has no hole to remove or move")
    candidates = [p for p in pair["parts"] if counts[p["ref"]] == 1 and p["ref"] and
                  p["ref"] not in {h["owner"] for h in kept}]
    # Parts with holes first, so that moving, turning and flipping them carries holes along.
    candidates.sort(key=lambda p: (-len(holes_of[p["ref"]]), pair["parts"].index(p)))
    used = set()

    def stays(part, change):
        """Whether the part's holes stay on the board (with their radius to spare) after `change`."""
        after = dict(part)
        change(after)
        for hole in holes_of[part["ref"]]:
            local = mcad_return.local_of((hole["x"], hole["y"]), part)
            if not mcad_return.on_board(mcad_return.placed(local, after), pair, hole["diameter"] / 2 + 0.1):
                return False
        return mcad_return.on_board((after["x"], after["y"]), pair)

    def take(change):
        for part in candidates:
            if part["ref"] not in used and stays(part, change):
                used.add(part["ref"])
                return part
        raise Failed("no part can take the edit and keep its holes on the board")

    def toward_centre(x, y, length):
        d = math.hypot(centre[0] - x, centre[1] - y) or 1
        return round((centre[0] - x) / d * length, 3), round((centre[1] - y) / d * length, 3)

    edits = []
    for part in candidates:
        step = toward_centre(part["x"], part["y"], 1.0)
        if stays(part, lambda p: p.update(x=p["x"] + step[0], y=p["y"] + step[1])):
            used.add(part["ref"])
            edits.append(["move", part["ref"], *step])
            break
    else:
        raise Failed("no part can be moved 1 mm and keep its holes on the board")
    edits.append(["turn", take(lambda p: p.update(rotation=p["rotation"] + 90))["ref"], 90])
    edits.append(["flip", take(lambda p: p.update(bottom=not p["bottom"]))["ref"]])
    removed = take(lambda p: None)
    edits.append(["remove", removed["ref"]])
    edits.append(["status", take(lambda p: None)["ref"], "MCAD"])
    if version == "3.0":
        edits.append(["offset", take(lambda p: None)["ref"], 0.5])
    # The added part uses the block most used; the height and the outline change the blocks least
    # used (each is reported for every part left that uses it).
    package, part_number = blocks_used.most_common(1)[0][0]
    edits.append(["add", "MCAD_ADDED1", package, part_number, round(centre[0], 3), round(centre[1], 3), 0, "top"])
    by_use = sorted(blocks_used, key=lambda key: (blocks_used[key], key))
    edits.append(["height", *by_use[0], 12.5])
    edits.append(["scale-outline", *by_use[1 % len(by_use)], 1.25])

    if len(kept) == 2:
        edits.append(["remove-hole", kept[0]["number"]])
    hole = kept[-1]
    dx, dy = toward_centre(hole["x"], hole["y"], 0.5)
    edits.append(["move-hole", hole["number"], dx, dy])
    diameters = {round(h["diameter"], 3) for h in pair["holes"]}
    diameter = 2.345 if 2.345 not in diameters else 2.468
    spot = next((p for p in grid(xs, ys) if mcad_return.on_board(p, pair, diameter)), None)
    if spot is None:
        raise Failed("no place on the board for the added hole")
    edits.append(["add-hole", diameter, round(spot[0], 3), round(spot[1], 3)])
    edits.append(["thickness", round((pair["thickness"] or 1.6) + 0.4, 3)])

    # A vertex of the outline between two straight edges, moved 0.5 mm away from the centre.
    vertex = None
    for k in range(1, len(board) - 1):
        if board[k][3] == 0 and board[k + 1][3] == 0:
            vertex = k
            break
    if vertex is None:
        vertex = 1
    x, y = board[vertex][1], board[vertex][2]
    dx, dy = toward_centre(x, y, -0.5)
    edits.append(["move-vertex", vertex + 1, dx, dy])
    edits.append(["keepout", round(centre[0] - 1, 3), round(centre[1] - 1, 3), round(centre[0] + 1, 3),
                  round(centre[1] + 1, 3)])
    return edits


def grid(xs, ys):
    """Points over the board's box, from its middle outwards."""
    cx, cy = (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2
    w, h = max(xs) - min(xs), max(ys) - min(ys)
    points = [(cx + w * i / 20, cy + h * j / 20) for i in range(-9, 10) for j in range(-9, 10)]
    return sorted(points, key=lambda p: math.hypot(p[0] - cx, p[1] - cy))


def check_edited(check, sent_board, version, folder, name, what):
    """Returns the edited pair in `version`, and compares it; the picture is written and parsed."""
    pair = mcad_return.read_pair(sent_board)
    edits = pick_edits(pair, version)
    os.makedirs(folder)
    with open(os.path.join(folder, "edits.json"), "w") as f:
        json.dump({"edits": edits}, f, indent=1)
    returned = os.path.join(folder, name + (".emn" if version == "3.0" else ".BRD"))
    expect = os.path.join(folder, "expect.json")
    mcad([os.path.abspath(sent_board), "-o", returned, "--format", version, "--edits", "edits.json",
          "--expect", expect], folder)
    with open(expect) as f:
        expected = multiset(json.load(f)["changes"])
    picture = os.path.join(folder, name + "-compare.svg")
    status, lines, document = compare(check, returned, os.path.abspath(sent_board), folder, ["--preview", picture])
    got = multiset(document["changes"])
    problems = []
    if status != 1:
        problems.append(f"exit {status} where 1 is expected")
    if got != expected:
        missing = expected - got
        extra = got - expected
        extra_lines = [f"{c['file']}:{c['line']}: {c['kind']}: {c['subject']}: {c['message']}"
                       for c in document["changes"] if extra[(c["kind"], c.get("ref"))] > 0]
        problems.append(f"not reported {sorted(missing.elements(), key=str)}; reported but not made "
                        f"{sorted(extra.elements(), key=str)}; the lines of those kinds: {extra_lines[:6]}")
    if document["errors"] != 0:
        problems.append(f"the returned pair has {document['errors']} errors: " + "; ".join(
            f"{f['file']}:{f['line']}: {f['message']}" for f in document["findings"] if f["severity"] == "error")[:600])
    # FILE:LINE: KIND: SUBJECT: SENTENCE; the findings' lines have error or warning as their kind.
    counted = [line for line in lines if line.split(": ", 2)[1:2] and line.split(": ", 2)[1] in KINDS]
    if len(counted) != len(document["changes"]) or not lines[-1].startswith(f"compare: {len(counted)} change"):
        problems.append(f"the text lists {len(counted)} changes and ends \"{lines[-1]}\", the JSON has "
                        f"{len(document['changes'])}")
    try:
        root = ElementTree.parse(picture).getroot()
        if not root.tag.endswith("svg"):
            problems.append(f"the picture's root is {root.tag}, not svg")
    except (OSError, ElementTree.ParseError) as error:
        problems.append(f"the picture {picture} is not a well-formed SVG: {error}")
    if problems:
        raise Failed(f"{what}: " + "; ".join(problems))
    return sum(expected.values())


def round_trip(cli, check, design, folder):
    name = os.path.splitext(os.path.basename(design))[0]
    mil_board, _ = export(cli, design, os.path.join(folder, "sent-mil"), "mil")
    inch_board, _ = export(cli, design, os.path.join(folder, "sent-inch"), "inch")
    results = []

    same = os.path.join(folder, "same")
    os.makedirs(same)
    mcad([os.path.abspath(mil_board), "-o", "mm30.emn"], same)
    check_same(check, "mm30.emn", os.path.abspath(mil_board), same, "unchanged, mil -> 3.0 MM")
    mcad(["mm30.emn", "-o", "thou20.BRD", "--format", "2.0"], same)
    check_same(check, "thou20.BRD", os.path.abspath(mil_board), same, "unchanged, mil -> 3.0 MM -> 2.0 THOU")
    mcad([os.path.abspath(inch_board), "-o", "inch30.emn"], same)
    check_same(check, "inch30.emn", os.path.abspath(inch_board), same, "unchanged, inch mode -> 3.0 MM")
    results.append("unchanged 0 changes x3")

    count = check_edited(check, mil_board, "3.0", os.path.join(folder, "edited-30"), name, "edited, mil -> 3.0 MM")
    results.append(f"edited 3.0 MM {count} changes")
    count = check_edited(check, inch_board, "2.0", os.path.join(folder, "edited-20"), name,
                         "edited, inch mode -> 2.0 THOU")
    results.append(f"edited 2.0 THOU {count} changes")
    return ", ".join(results)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("designs", nargs="+")
    parser.add_argument("--cli", default=os.environ.get("CORVANE_CLI", os.path.join(ROOT, "build/src/cli/corvane-cli")))
    parser.add_argument("--check", default=os.environ.get("CORVANE_CHECK",
                                                          os.path.join(ROOT, "build/src/check_cli/corvane-check")))
    parser.add_argument("--idf-reader", help="KiCad's idf2vrml: also read each returned 3.0 pair with it")
    parser.add_argument("--keep", help="work in this folder (created) and leave the files there")
    options = parser.parse_args(argv)
    global IDF_READER
    if options.idf_reader:
        IDF_READER = shutil.which(options.idf_reader)
        if IDF_READER is None:
            print(f"error: {options.idf_reader} is not a program that can be run", file=sys.stderr)
            return 2
    for program in (options.cli, options.check):
        if not os.access(program, os.X_OK):
            print(f"error: {program} is not a program that can be run", file=sys.stderr)
            return 2
    work = options.keep or tempfile.mkdtemp(prefix="round-trip-")
    if options.keep:
        os.makedirs(work, exist_ok=True)
    failures = 0
    try:
        for design in options.designs:
            name = os.path.splitext(os.path.basename(design))[0].lower().replace(" ", "_")
            folder = os.path.join(work, name)
            if os.path.exists(folder):
                shutil.rmtree(folder)
            try:
                print(f"{name}: {round_trip(os.path.abspath(options.cli), os.path.abspath(options.check), design, folder)}")
            except (Failed, mcad_return.Refused) as error:
                print(f"FAIL: {name}: {error}")
                failures += 1
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(f"round trip: {len(options.designs) - failures} of {len(options.designs)} designs passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
