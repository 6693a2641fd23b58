#!/usr/bin/env python3
"""Plays mechanical CAD's side of the round trip: reads the IDF pair Corvane sent, makes the
edits a mechanical designer makes, and writes the pair back as MCAD tools write it.

    mcad_return.py SENT_BOARD [SENT_LIBRARY] -o RETURNED_BOARD [--library RETURNED_LIBRARY]
                   [--format 3.0|2.0] [EDIT ...] [--edits FILE.json] [--expect FILE.json]

The sent pair may be IDF 2.0 or 3.0, in MM or THOU, or in Corvane's inch mode (a THOU header over
inch values, told as corvane-check tells it: a board thinner than 1, or without a thickness, less
than 50 across its larger side). The library is the file beside the board (.BRD -> .LIB, .emn ->
.emp) unless given.

The returned pair is IDF 3.0 in MM with three decimals (.emn/.emp), or with --format 2.0, IDF 2.0
in THOU with one decimal (angles keep three decimals in both). Placement status PLACED becomes
ECAD in 3.0 (the same meaning) and ECAD becomes PLACED in 2.0; 3.0 adds a mounting offset of 0 to
each placement, the hole's type and owner (PIN for a part's hole, MTG for the board's; ECAD) and
the owner on each section's opening line.

Edits (lengths in mm, angles in degrees counter-clockwise; holes are numbered 1, 2, ... in the
sent file's order, vertices of the board outline 1, 2, ... in its records' order):

    --move REF DX DY          move a part, and the holes it owns with it
    --turn REF DEGREES        turn a part about its origin, and the holes it owns with it
    --flip REF                put a part on the other side (its holes mirrored with it)
    --remove REF              remove a part and the holes it owns
    --add REF PACKAGE PART_NUMBER X Y DEGREES top|bottom
                              add a part of a library block that the library has
    --status REF STATUS       set a part's placement status (PLACED, UNPLACED, MCAD, ECAD, FIXED)
    --offset REF MM           set a part's mounting offset (3.0 only)
    --remove-hole N           remove hole N
    --add-hole DIAMETER X Y   add an unplated hole of the board
    --move-hole N DX DY       move hole N on its own
    --thickness MM            set the board's thickness
    --height PACKAGE PART_NUMBER MM
                              set a library block's height
    --scale-outline PACKAGE PART_NUMBER FACTOR
                              scale a library block's outline about the block's origin
    --move-vertex N DX DY     move vertex N of the board outline (loop 0); moving the first one
                              moves the record that closes the loop too
    --keepout X1 Y1 X2 Y2     add a .PLACE_KEEPOUT section: a rectangle on both sides

--edits FILE.json gives the same edits as {"edits": [["move", "U1", 1.0, 0.5], ["flip", "C4"]]},
applied before those on the command line. --expect FILE.json writes the changes a correct
comparison of the returned pair with the sent one reports, as {"changes": [{"kind": ..., "ref":
...}]} (ref for parts only): the parts' from their state before and after; a hole that moved with
its part is no change, a part removed takes its holes with it.

Exit status: 0 written; 2 a file that cannot be read, or an edit that does not apply.
"""

import argparse
import json
import math
import os
import sys
import time

TOLERANCE_MM = 0.005
TOLERANCE_DEGREES = 0.01
STATUSES = ("PLACED", "UNPLACED", "MCAD", "ECAD", "FIXED")


class Refused(Exception):
    """Input that makes the job impossible: the message names the file, the place and why."""


# --- Reading -------------------------------------------------------------------------------


def split_fields(text):
    """A line's fields as the readers split them: runs of non-blanks, or a quoted run."""
    fields, i = [], 0
    while i < len(text):
        while i < len(text) and text[i] in " \t\r\n":
            i += 1
        if i >= len(text):
            break
        if text[i] == '"':
            close = text.find('"', i + 1)
            if close < 0:
                fields.append(text[i + 1:])
                break
            fields.append(text[i + 1:close])
            i = close + 1
        else:
            start = i
            while i < len(text) and text[i] not in " \t\r\n":
                i += 1
            fields.append(text[start:i])
    return fields


def meaningful_lines(path):
    """(line number, fields) of each line that carries something: blank and # lines left out."""
    try:
        with open(path, encoding="latin-1", newline="") as f:
            text = f.read()
    except OSError as error:
        raise Refused(f"{path}: cannot be read: {error.strerror}")
    lines = []
    for number, line in enumerate(text.split("\n"), 1):
        stripped = line.strip(" \t\r")
        if stripped and not stripped.startswith("#"):
            lines.append((number, split_fields(line)))
    return lines


def number(path, line, text):
    try:
        value = float(text)
    except ValueError:
        raise Refused(f'{path}:{line}: "{text}" is not a number')
    if not math.isfinite(value):
        raise Refused(f'{path}:{line}: "{text}" is not a number')
    return value


class Sections:
    """The sections of a file in order: (keyword, opening line, records) after the header."""

    def __init__(self, path):
        self.path = path
        lines = meaningful_lines(path)
        if not lines or lines[0][1][0].upper() != ".HEADER":
            raise Refused(f"{path}:1: the file does not begin with .HEADER")
        self.sections = []
        i = 0
        while i < len(lines):
            number_, fields = lines[i]
            keyword = fields[0].upper()
            if not keyword.startswith("."):
                raise Refused(f"{path}:{number_}: this line lies outside any section")
            end = ".END_" + keyword[1:]
            j = i + 1
            while j < len(lines) and lines[j][1][0].upper() != end:
                j += 1
            if j == len(lines):
                raise Refused(f"{path}:{number_}: {keyword} is not closed by {end}")
            self.sections.append((keyword, number_, lines[i + 1:j]))
            i = j + 1

    def header(self):
        keyword, line, records = self.sections[0]
        if keyword != ".HEADER" or not records or len(records[0][1]) < 2:
            raise Refused(f"{self.path}:1: the header is not complete")
        version = records[0][1][1]
        if version not in ("2.0", "3.0"):
            raise Refused(f'{self.path}:{records[0][0]}: the version is "{version}"; 2.0 and 3.0 are read')
        return version, records


def read_loops(path, records):
    """Loop records (label, x, y, angle) as they come; the lines before the first are skipped."""
    loops = []
    for line, fields in records:
        if len(fields) != 4:
            raise Refused(f"{path}:{line}: an outline record has {len(fields)} fields where 4 are expected")
        label = fields[0]
        if not label.isdigit():
            raise Refused(f'{path}:{line}: the loop label "{label}" is not a whole number')
        loops.append([int(label)] + [number(path, line, v) for v in fields[1:]])
    return loops


def units_factor(units, thickness, outline):
    """Millimetres per value of a board file; inches under a THOU header where the check sees them."""
    if units == "MM":
        return 1.0
    if thickness is not None and thickness > 0:
        return 25.4 if thickness < 1 else 0.0254
    if outline:
        xs = [r[1] for r in outline]
        ys = [r[2] for r in outline]
        if max(max(xs) - min(xs), max(ys) - min(ys)) < 50:
            return 25.4
    return 0.0254


def library_beside(board):
    root, ext = os.path.splitext(board)
    pairs = {"BRD": "LIB", "brd": "lib", "emn": "emp", "EMN": "EMP", "bdf": "ldf", "BDF": "LDF"}
    return root + "." + pairs.get(ext[1:], "LIB")


def read_pair(board_path, library_path=None):
    """The sent pair in millimetres: a dict of the board and its library blocks."""
    library_path = library_path or library_beside(board_path)
    board = Sections(board_path)
    version, header = board.header()
    if len(header) < 2 or len(header[1][1]) != 2 or header[1][1][1] not in ("MM", "THOU"):
        raise Refused(f"{board_path}:{header[-1][0]}: the header's second line is not NAME MM|THOU")
    name, units = header[1][1]
    thickness, outline, holes, parts, keepouts = None, [], [], [], []
    for keyword, line, records in board.sections[1:]:
        if keyword == ".BOARD_OUTLINE":
            # The thickness line first; a file without one begins with the loop records.
            if records and len(records[0][1]) == 1:
                thickness = number(board_path, records[0][0], records[0][1][0])
                records = records[1:]
            outline = read_loops(board_path, records)
        elif keyword == ".PLACE_KEEPOUT":
            # The keepouts this tool writes: the side and height line, then the loop records.
            keepouts.append(read_loops(board_path, [r for r in records if len(r[1]) == 4]))
        elif keyword == ".DRILLED_HOLES":
            holes = records
        elif keyword == ".PLACEMENT":
            parts = records
        else:
            raise Refused(f"{board_path}:{line}: {keyword} is a section this tool does not carry over")
    mm = units_factor(units, thickness, outline)
    pair = {
        "name": name,
        "thickness": None if thickness is None else thickness * mm,
        "outline": [[r[0], r[1] * mm, r[2] * mm, r[3]] for r in outline],
        "holes": [],
        "parts": [],
        "blocks": [],
        "keepouts": [[[r[0], r[1] * mm, r[2] * mm, r[3]] for r in loop] for loop in keepouts],
    }
    for index, (line, fields) in enumerate(holes, 1):
        if len(fields) != (7 if version == "3.0" else 5):
            raise Refused(f"{board_path}:{line}: a drilled hole has {len(fields)} fields")
        diameter, x, y = (number(board_path, line, v) * mm for v in fields[:3])
        pair["holes"].append({"number": index, "diameter": diameter, "x": x, "y": y,
                              "plating": fields[3].upper(), "owner": fields[4]})
    if len(parts) % 2:
        raise Refused(f"{board_path}:{parts[-1][0]}: a placement lacks its second line")
    for k in range(0, len(parts), 2):
        (line, names), (second_line, place) = parts[k], parts[k + 1]
        if len(names) != 3 or len(place) != (6 if version == "3.0" else 5):
            raise Refused(f"{board_path}:{line}: a placement with the wrong number of fields")
        values = [number(board_path, second_line, v) for v in place[:len(place) - 2]]
        offset = values[2] if version == "3.0" else 0.0
        pair["parts"].append({"package": names[0], "partNumber": names[1], "ref": names[2],
                              "x": values[0] * mm, "y": values[1] * mm, "offset": offset * mm,
                              "rotation": values[-1], "bottom": place[-2].upper() == "BOTTOM",
                              "status": place[-1].upper()})

    library = Sections(library_path)
    library.header()
    thou_mm = mm if units == "THOU" else 0.0254
    for keyword, line, records in library.sections[1:]:
        if keyword not in (".ELECTRICAL", ".MECHANICAL") or not records or len(records[0][1]) != 4:
            raise Refused(f"{library_path}:{line}: {keyword} is not a library block with its names line")
        package, part_number, block_units, height = records[0][1]
        block_mm = 1.0 if block_units == "MM" else thou_mm
        rest = [r for r in records[1:] if r[1][0].upper() != "PROP"]
        pair["blocks"].append({"kind": keyword[1:], "package": package, "partNumber": part_number,
                               "height": number(library_path, records[0][0], height) * block_mm,
                               "props": [r[1] for r in records[1:] if r[1][0].upper() == "PROP"],
                               "outline": [[r[0], r[1] * block_mm, r[2] * block_mm, r[3]]
                                           for r in read_loops(library_path, rest)]})
    return pair


# --- Geometry --------------------------------------------------------------------------------


def placed(local, part):
    """Where a point of a part's own frame lands on the board (mirrored in x on the bottom)."""
    a = math.radians(part["rotation"])
    x = -local[0] if part["bottom"] else local[0]
    return (part["x"] + x * math.cos(a) - local[1] * math.sin(a),
            part["y"] + x * math.sin(a) + local[1] * math.cos(a))


def local_of(point, part):
    a = math.radians(part["rotation"])
    dx, dy = point[0] - part["x"], point[1] - part["y"]
    x = dx * math.cos(a) + dy * math.sin(a)
    return (-x if part["bottom"] else x, -dx * math.sin(a) + dy * math.cos(a))


def loop_points(records):
    """The loop as a polygon: arcs followed in steps of about 5 degrees."""
    points = []
    for i, (_, x, y, angle) in enumerate(records):
        if i > 0 and abs(angle) >= 360 and len(records) == 2:
            cx, cy = records[0][1], records[0][2]
            r = math.hypot(x - cx, y - cy)
            return [(cx + r * math.cos(math.radians(t)), cy + r * math.sin(math.radians(t))) for t in range(0, 360, 5)]
        if i > 0 and angle != 0:
            (x0, y0), (x1, y1) = points[-1], (x, y)
            chord = math.hypot(x1 - x0, y1 - y0)
            if chord > 0:
                half = math.radians(angle) / 2
                radius = chord / 2 / math.sin(abs(half))
                mx, my = (x0 + x1) / 2, (y0 + y1) / 2
                # The centre lies to the left of the chord for a counter-clockwise arc.
                d = math.sqrt(max(radius * radius - chord * chord / 4, 0)) * (1 if abs(angle) < 180 else -1)
                sign = 1 if angle > 0 else -1
                cx, cy = mx - sign * d * (y1 - y0) / chord, my + sign * d * (x1 - x0) / chord
                start = math.atan2(y0 - cy, x0 - cx)
                steps = max(2, int(abs(angle) / 5))
                for s in range(1, steps):
                    t = start + math.radians(angle) * s / steps
                    points.append((cx + radius * math.cos(t), cy + radius * math.sin(t)))
        points.append((x, y))
    return points


def inside(point, polygon):
    x, y = point
    result = False
    for i in range(len(polygon)):
        (x0, y0), (x1, y1) = polygon[i - 1], polygon[i]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            result = not result
    return result


def loops_of(outline):
    """The outline's loops: lists of records, split where a loop closes or its label changes."""
    loops = []
    for record in outline:
        if not loops or loops[-1][0][0] != record[0] or closed(loops[-1]):
            loops.append([])
        loops[-1].append(record)
    return loops


def closed(loop):
    if len(loop) == 2 and abs(loop[1][3]) >= 360:
        return True
    return len(loop) > 1 and abs(loop[-1][1] - loop[0][1]) <= 1e-6 and abs(loop[-1][2] - loop[0][2]) <= 1e-6


def on_board(point, pair, margin=0.0):
    """Whether a point lies inside the board outline and outside every cutout (with a margin)."""
    loops = loops_of(pair["outline"])
    board = next((loop for loop in loops if loop[0][0] == 0), None)
    if board is None:
        return False
    around = [point] + [(point[0] + margin * math.cos(t), point[1] + margin * math.sin(t))
                        for t in (0, math.pi / 2, math.pi, 3 * math.pi / 2)] if margin else [point]
    polygon = loop_points(board)
    cutouts = [loop_points(loop) for loop in loops if loop is not board]
    return all(inside(p, polygon) and not any(inside(p, c) for c in cutouts) for p in around)


# --- Edits -----------------------------------------------------------------------------------

# Each edit: its arguments' kinds (s text, f number, i whole number).
EDITS = {
    "move": "sff", "turn": "sf", "flip": "s", "remove": "s", "add": "sssfffs", "status": "ss",
    "offset": "sf", "remove-hole": "i", "add-hole": "fff", "move-hole": "iff", "thickness": "f",
    "height": "ssf", "scale-outline": "ssf", "move-vertex": "iff", "keepout": "ffff",
}


def parse_edit(name, values, where):
    kinds = EDITS.get(name)
    if kinds is None:
        raise Refused(f'{where}: "{name}" is not an edit ({", ".join(EDITS)})')
    if len(values) != len(kinds):
        raise Refused(f"{where}: {name} takes {len(kinds)} values, not {len(values)}")
    out = []
    for kind, value in zip(kinds, values):
        try:
            out.append(str(value) if kind == "s" else int(value) if kind == "i" else float(value))
        except (TypeError, ValueError):
            raise Refused(f'{where}: {name}: "{value}" is not a {"whole number" if kind == "i" else "number"}')
    return [name] + out


class Editor:
    def __init__(self, pair, version):
        self.pair = pair
        self.version = version
        self.board_changes = []  # the kind of each change made to the board and its holes

    def part(self, ref):
        found = [p for p in self.pair["parts"] if p["ref"] == ref]
        if len(found) != 1:
            raise Refused(f'the reference "{ref}" stands for {len(found)} parts: an edit needs exactly one')
        return found[0]

    def block(self, package, part_number):
        for block in self.pair["blocks"]:
            if block["package"] == package and block["partNumber"] == part_number:
                return block
        raise Refused(f'the library has no block "{package}" "{part_number}"')

    def hole(self, number_):
        for hole in self.pair["holes"]:
            if hole.get("number") == number_:
                return hole
        raise Refused(f"the sent board has no hole {number_} (or it was removed)")

    def owned(self, ref):
        return [h for h in self.pair["holes"] if h["owner"] == ref]

    def carry_holes(self, part, change):
        """Moves the part's own holes as the part's change moves their place in its frame."""
        before = dict(part)
        locals_ = [(h, local_of((h["x"], h["y"]), before)) for h in self.owned(part["ref"])]
        change()
        for hole, local in locals_:
            hole["x"], hole["y"] = placed(local, part)

    def apply(self, edit):
        name, args = edit[0], edit[1:]
        if name == "move":
            part = self.part(args[0])

            def shift():
                part["x"] += args[1]
                part["y"] += args[2]
            self.carry_holes(part, shift)
        elif name == "turn":
            part = self.part(args[0])
            self.carry_holes(part, lambda: part.update(rotation=(part["rotation"] + args[1]) % 360))
        elif name == "flip":
            part = self.part(args[0])
            self.carry_holes(part, lambda: part.update(bottom=not part["bottom"]))
        elif name == "remove":
            part = self.part(args[0])
            for hole in self.owned(part["ref"]):
                self.pair["holes"].remove(hole)
                self.board_changes.append("hole-removed")
            self.pair["parts"].remove(part)
        elif name == "add":
            ref, package, part_number, x, y, rotation, side = args
            if any(p["ref"] == ref for p in self.pair["parts"]):
                raise Refused(f'add: the board has a part "{ref}" already')
            self.block(package, part_number)
            if side.lower() not in ("top", "bottom"):
                raise Refused(f'add: the side is "{side}", not top or bottom')
            self.pair["parts"].append({"package": package, "partNumber": part_number, "ref": ref, "x": x, "y": y,
                                       "offset": 0.0, "rotation": rotation % 360,
                                       "bottom": side.lower() == "bottom", "status": "MCAD"})
        elif name == "status":
            if args[1].upper() not in STATUSES:
                raise Refused(f'status: "{args[1]}" is not one of {", ".join(STATUSES)}')
            self.part(args[0])["status"] = args[1].upper()
        elif name == "offset":
            if self.version != "3.0":
                raise Refused("offset: IDF 2.0 has no mounting offset (write --format 3.0)")
            self.part(args[0])["offset"] = args[1]
        elif name == "remove-hole":
            self.pair["holes"].remove(self.hole(args[0]))
            self.board_changes.append("hole-removed")
        elif name == "add-hole":
            self.pair["holes"].append({"diameter": args[0], "x": args[1], "y": args[2], "plating": "NPTH",
                                       "owner": "BOARD"})
            self.board_changes.append("hole-added")
        elif name == "move-hole":
            hole = self.hole(args[0])
            hole["x"] += args[1]
            hole["y"] += args[2]
            self.board_changes.append("hole-moved")
        elif name == "thickness":
            self.pair["thickness"] = args[0]
            self.board_changes.append("thickness")
        elif name == "height":
            self.block(args[0], args[1])["height"] = args[2]
        elif name == "scale-outline":
            block = self.block(args[0], args[1])
            block["outline"] = [[r[0], r[1] * args[2], r[2] * args[2], r[3]] for r in block["outline"]]
        elif name == "move-vertex":
            first = next((lp for lp in loops_of(self.pair["outline"]) if lp[0][0] == 0), None)
            if first is None or not 1 <= args[0] <= len(first):
                raise Refused(f"move-vertex: the board outline has no vertex {args[0]}")
            moved = [first[args[0] - 1]]
            if (args[0] == 1 or args[0] == len(first)) and closed(first) and len(first) > 2:
                moved = [first[0], first[-1]]
            for record in moved:
                record[1] += args[1]
                record[2] += args[2]
            self.board_changes.append("board-outline")
        elif name == "keepout":
            x1, y1, x2, y2 = args
            self.pair["keepouts"].append([[0, x1, y1, 0], [0, x2, y1, 0], [0, x2, y2, 0], [0, x1, y2, 0],
                                          [0, x1, y1, 0]])
            self.board_changes.append("not-compared")


def expected_changes(sent, returned, board_changes):
    """The (kind, ref) a correct comparison reports: parts from their state, the rest as made."""
    changes = [{"kind": kind} for kind in board_changes]
    before = {p["ref"]: p for p in sent["parts"]}
    after = {p["ref"]: p for p in returned["parts"]}
    sent_blocks = {(b["package"], b["partNumber"]): b for b in sent["blocks"]}
    returned_blocks = {(b["package"], b["partNumber"]): b for b in returned["blocks"]}
    for ref, a in after.items():
        s = before.get(ref)
        if s is None:
            changes.append({"kind": "added", "ref": ref})
            continue
        kinds = []
        if math.hypot(a["x"] - s["x"], a["y"] - s["y"]) > TOLERANCE_MM:
            kinds.append("moved")
        turn = (a["rotation"] - s["rotation"]) % 360
        if min(turn, 360 - turn) > TOLERANCE_DEGREES:
            kinds.append("turned")
        if a["bottom"] != s["bottom"]:
            kinds.append("side")
        meaning = {"ECAD": "PLACED"}
        if meaning.get(a["status"], a["status"]) != meaning.get(s["status"], s["status"]):
            kinds.append("status")
        if abs(a["offset"] - s["offset"]) > TOLERANCE_MM:
            kinds.append("offset")
        if (a["package"], a["partNumber"]) != (s["package"], s["partNumber"]):
            kinds.append("package")
        bs = sent_blocks.get((s["package"], s["partNumber"]))
        br = returned_blocks.get((a["package"], a["partNumber"]))
        if bs is not None and br is not None:
            if abs(bs["height"] - br["height"]) > TOLERANCE_MM:
                kinds.append("height")
            if bs["outline"] != br["outline"]:
                kinds.append("outline")
        changes += [{"kind": kind, "ref": ref} for kind in kinds]
    changes += [{"kind": "removed", "ref": ref} for ref in before if ref not in after]
    return sorted(changes, key=lambda c: (c["kind"], c.get("ref", "")))


# --- Writing ---------------------------------------------------------------------------------


def fixed(value, decimals):
    text = f"{value:.{decimals}f}"
    return text[1:] if text.startswith("-") and not text.strip("-0.") else text


def name_field(text):
    return f'"{text}"' if not text or any(c in text for c in " \t") else text


class Writer:
    def __init__(self, version):
        self.version = version
        self.per_mm = 1.0 if version == "3.0" else 1 / 0.0254
        self.decimals = 3 if version == "3.0" else 1
        self.units = "MM" if version == "3.0" else "THOU"

    def length(self, mm):
        return fixed(mm * self.per_mm, self.decimals)

    def angle(self, degrees):
        return fixed(degrees, 3)

    def owner(self, who):
        return f" {who}" if self.version == "3.0" else ""

    def loop_lines(self, records):
        return [f"{r[0]} {self.length(r[1])} {self.length(r[2])} {self.angle(r[3])}" for r in records]

    def header(self, file_type):
        stamp = time.strftime("%Y/%m/%d.%H:%M:%S", time.gmtime(int(os.environ.get("SOURCE_DATE_EPOCH", time.time()))))
        word = file_type.upper() if self.version == "3.0" else file_type
        return [".HEADER", f'{word} {self.version} "Corvane MCAD round trip" {stamp} 1']

    def board(self, pair):
        lines = self.header("board_file") + [f"{name_field(pair['name'])} {self.units}", ".END_HEADER"]
        lines += [".BOARD_OUTLINE" + self.owner("MCAD")]
        lines += [self.length(pair["thickness"] if pair["thickness"] is not None else 1.6)]
        lines += self.loop_lines(pair["outline"]) + [".END_BOARD_OUTLINE"]
        for keepout in pair["keepouts"]:
            lines += [".PLACE_KEEPOUT" + self.owner("MCAD"), "BOTH " + self.length(0)]
            lines += self.loop_lines(keepout) + [".END_PLACE_KEEPOUT"]
        if pair["holes"]:
            lines.append(".DRILLED_HOLES" + self.owner("MCAD"))
            for h in pair["holes"]:
                fields = [self.length(h["diameter"]), self.length(h["x"]), self.length(h["y"]), h["plating"],
                          name_field(h["owner"])]
                if self.version == "3.0":
                    fields += ["MTG" if h["owner"] == "BOARD" else "PIN", "ECAD"]
                lines.append(" ".join(fields))
            lines.append(".END_DRILLED_HOLES")
        if pair["parts"]:
            lines.append(".PLACEMENT" + self.owner("MCAD"))
            for p in pair["parts"]:
                lines.append(" ".join(name_field(p[k]) for k in ("package", "partNumber", "ref")))
                status = p["status"]
                if self.version == "3.0" and status == "PLACED":
                    status = "ECAD"
                elif self.version == "2.0" and status == "ECAD":
                    status = "PLACED"
                fields = [self.length(p["x"]), self.length(p["y"])]
                if self.version == "3.0":
                    fields.append(self.length(p["offset"]))
                fields += [self.angle(p["rotation"]), "BOTTOM" if p["bottom"] else "TOP", status]
                lines.append(" ".join(fields))
            lines.append(".END_PLACEMENT")
        return "\n".join(lines) + "\n"

    def library(self, pair):
        lines = self.header("library_file") + [".END_HEADER"]
        for b in pair["blocks"]:
            lines.append("." + b["kind"])
            lines.append(f"{name_field(b['package'])} {name_field(b['partNumber'])} {self.units} "
                         f"{self.length(b['height'])}")
            if self.version == "3.0":
                lines += [" ".join(name_field(f) for f in prop) for prop in b["props"]]
            lines += self.loop_lines(b["outline"])
            lines.append(".END_" + b["kind"])
        return "\n".join(lines) + "\n"


def write_file(path, text):
    """Written whole to a temporary file in the same folder, then put in place."""
    temporary = f"{path}.{os.getpid()}.tmp"
    with open(temporary, "w", encoding="latin-1", newline="\r\n") as f:
        f.write(text)
    os.replace(temporary, path)


# --- The program -----------------------------------------------------------------------------


def main(argv):
    parser = argparse.ArgumentParser(
        description="Writes the IDF pair mechanical CAD returns for a pair Corvane sent, with edits.",
        epilog="See the module's docstring (or docs/mcad-return.md) for the edits' meanings.")
    parser.add_argument("board")
    parser.add_argument("library", nargs="?")
    parser.add_argument("-o", "--output", required=True, help="the returned board file (.emn for 3.0)")
    parser.add_argument("--output-library", help="the returned library file (default: beside the board)")
    parser.add_argument("--format", choices=("3.0", "2.0"), default="3.0",
                        help="3.0 in MM with 3 decimals (default), or 2.0 in THOU with 1 decimal")
    parser.add_argument("--edits", help="a JSON file of edits applied first")
    parser.add_argument("--expect", help="write the changes a correct comparison reports to this JSON file")
    metavars = {"s": "TEXT", "f": "NUMBER", "i": "N"}
    for name, kinds in EDITS.items():
        parser.add_argument("--" + name, nargs=len(kinds) or None, action="append", default=[],
                            metavar=tuple(metavars[k] for k in kinds), dest="edit_" + name.replace("-", "_"))
    options = parser.parse_args(argv)
    try:
        sent = read_pair(options.board, options.library)
        returned = json.loads(json.dumps(sent))
        edits = []
        if options.edits:
            try:
                with open(options.edits, encoding="utf-8") as f:
                    listed = json.load(f).get("edits", [])
            except (OSError, ValueError, AttributeError) as error:
                raise Refused(f"{options.edits}: not a JSON object with an edits list ({error})")
            for k, edit in enumerate(listed):
                if not isinstance(edit, list) or not edit:
                    raise Refused(f"{options.edits}: edits[{k}] is not a list that begins with the edit's name")
                edits.append(parse_edit(str(edit[0]), edit[1:], f"{options.edits}: edits[{k}]"))
        # The command line's edits in the order of EDITS (argparse keeps no order across options).
        for name in EDITS:
            for values in getattr(options, "edit_" + name.replace("-", "_")):
                edits.append(parse_edit(name, values, "--" + name))
        editor = Editor(returned, options.format)
        for edit in edits:
            editor.apply(edit)
        writer = Writer(options.format)
        write_file(options.output, writer.board(returned))
        write_file(options.output_library or library_beside(options.output), writer.library(returned))
        if options.expect:
            with open(options.expect, "w", encoding="utf-8") as f:
                json.dump({"changes": expected_changes(sent, returned, editor.board_changes)}, f, indent=1)
                f.write("\n")
    except Refused as error:
        print(f"error: {error}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
