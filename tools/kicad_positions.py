#!/usr/bin/python3
"""Checks Corvane's conversion of a KiCad board against KiCad's own reading of it.

Run with Debian's /usr/bin/python3, whose `pcbnew` module (from the `kicad` package) loads the
board as KiCad does. Give it the board and the work tables that `corvane-cli --tables` wrote for
it: one folder from a run with the default minimum hole (93 mils) and one from a run with
`--min-hole 0`, in which every pad of every footprint is listed as a hole.

    /usr/bin/python3 tools/kicad_positions.py BOARD.kicad_pcb TABLES TABLES_EVERY_PAD

It checks, and prints one line per failure (exit status 1 when there is any):
- every footprint's origin (within one DBX unit, 10 nm), rotation and side, as the stand-in
  editor maps them: top side, KiCad's orientation; bottom side, 180 degrees less it;
- every pad's position (within one DBX unit), in KiCad's order;
- one placement per populated footprint (not marked "do not populate", no field whose name
  begins with NON);
- one drilled hole per pad whose drill reaches the minimum, and per non-plated hole;
- that loop 0 of the outline closes: the far end of its last segment lies within 5 mils of its
  first point, as the outline ordering chains segments;
- that the outline closes into as many loops as KiCad's board outline has (outlines and holes),
  and that every vertex of every loop lies on KiCad's outline: within 0.01 mm, plus the 0.005 mm
  by which KiCad's outline polygon may cut inside its arcs.
"""

import csv
import math
import struct
import sys

import pcbnew

DBX_PER_MIL = 2540
NM_PER_DBX = 10
MATCH_WINDOW_DBX = 12700  # 5 mils, the outline ordering's window
ON_OUTLINE_NM = 15000  # 0.01 mm, and 0.005 mm for KiCad's polygon of the outline's arcs
DEFAULT_MIN_HOLE_MILS = 93.0
NOT_POPULATED = getattr(pcbnew, "FP_DNP", 0)  # KiCad 6 has no "do not populate" mark
EXCLUDING_PREFIX = "NON"


def table(folder, name):
    with open(f"{folder}/{name}.tsv", newline="", encoding="utf-8", errors="replace") as f:
        return list(csv.reader(f, delimiter="\t"))[1:]


def half_even(value):
    return int(round(value))  # Python rounds halves to even


def to_dbx(point):
    """A KiCad point (nm, Y down) in DBX units (10 nm, Y up), halves to even."""
    return half_even(point.x / NM_PER_DBX), -half_even(point.y / NM_PER_DBX)


def float32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def expected_rotation(footprint):
    degrees = footprint.GetOrientationDegrees()
    if footprint.IsFlipped():
        degrees = 180.0 - degrees
    return degrees % 360.0


def angle_gap(a, b):
    gap = abs(a - b) % 360.0
    return min(gap, 360.0 - gap)


def is_control(character):
    return ord(character) < 32 or ord(character) == 127


def as_name(text):
    """A name as the tables hold it: every blank and control character becomes "_"."""
    return "".join("_" if c == " " or is_control(c) else c for c in text)


def as_owner(text):
    """A hole's owner as grdHoles holds it: blanks stay, each control character becomes one."""
    return "".join(" " if is_control(c) else c for c in text)


def unique_refs(footprints):
    """Each footprint's reference as the stand-in editor gives it: an empty one is NOREFDES, a
    repeated one gets -2, -3 ... (and the tables change its blanks and control characters)."""
    seen = set()
    refs = []
    for footprint in footprints:
        base = footprint.GetReference() or "NOREFDES"
        ref = base[:100]
        n = 2
        while ref in seen:
            suffix = f"-{n}"
            ref = base[: 100 - len(suffix)] + suffix
            n += 1
        seen.add(ref)
        refs.append(ref)
    return refs


def is_populated(footprint):
    if footprint.GetAttributes() & NOT_POPULATED:
        return False
    return not any(name.upper().startswith(EXCLUDING_PREFIX) for name in footprint.GetProperties().keys())


def check_placements(footprints, refs, placements, failures):
    expected = [(f, r) for f, r in zip(footprints, refs) if is_populated(f)]
    if len(placements) != len(expected):
        failures.append(f"{len(placements)} placements for {len(expected)} populated footprints")
        return
    for row, (footprint, ref) in zip(placements, expected):
        _, _, ref_cell, x, y, rotation, side = row[:7]
        where = f"placement {ref_cell}"
        if ref_cell != as_name(ref):
            failures.append(f"{where}: expected the footprint {ref}")
            continue
        ex, ey = to_dbx(footprint.GetPosition())
        if abs(int(x) - ex) > 1 or abs(int(y) - ey) > 1:
            failures.append(f"{where}: at ({x}, {y}), KiCad has ({ex}, {ey})")
        wanted = expected_rotation(footprint)
        if angle_gap(float(rotation.replace(",", ".")), wanted) > 0.051:
            failures.append(f"{where}: rotation {rotation}, expected {wanted:g}")
        wanted_side = "BOTTOM" if footprint.IsFlipped() else "TOP"
        if side != wanted_side:
            failures.append(f"{where}: side {side}, KiCad has {wanted_side}")


def check_pads(footprints, refs, every_pad, failures):
    expected = [(ref, pad) for footprint, ref in zip(footprints, refs) for pad in footprint.Pads()]
    if len(every_pad) != len(expected):
        failures.append(f"{len(every_pad)} pads listed with --min-hole 0, KiCad has {len(expected)}")
        return
    for row, (ref, pad) in zip(every_pad, expected):
        _, x, y, _, owner = row[:5]
        ex, ey = to_dbx(pad.GetPosition())
        if owner != as_owner(ref):
            failures.append(f"pad of {owner}: expected a pad of {ref}")
        elif abs(int(x) - ex) > 1 or abs(int(y) - ey) > 1:
            failures.append(f"pad {pad.GetNumber()} of {ref}: at ({x}, {y}), KiCad has ({ex}, {ey})")


def check_holes(footprints, holes, failures):
    minimum = float32(DEFAULT_MIN_HOLE_MILS)
    expected = 0
    for footprint in footprints:
        for pad in footprint.Pads():
            attribute = pad.GetAttribute()
            if attribute == pcbnew.PAD_ATTRIB_NPTH:
                expected += 1
            elif attribute == pcbnew.PAD_ATTRIB_PTH:
                drill = pad.GetDrillSize()
                mils = float32(half_even(min(drill.x, drill.y) / NM_PER_DBX) / DBX_PER_MIL)
                expected += mils >= minimum
    if len(holes) != expected:
        failures.append(f"{len(holes)} drilled holes, expected {expected}")


def check_outline_closed(points, loops, failures):
    loop0 = [row for row in loops if row[3] == "0"]
    if len(loop0) < 3:
        failures.append("no outline loop 0")
        return
    first = (int(loop0[0][1]), int(loop0[0][2]))
    last = loop0[-2]  # the row before the closing row: where the last segment was entered
    for row in points:
        if row[:3] != last[:3]:
            continue
        partner = next(p for p in points if p[3] == row[3] and p is not row)
        if abs(int(partner[1]) - first[0]) < MATCH_WINDOW_DBX and abs(int(partner[2]) - first[1]) < MATCH_WINDOW_DBX:
            return
    failures.append(f"outline loop 0 does not close at ({first[0]}, {first[1]})")


def check_outline_loops(board, loops, failures):
    outline = pcbnew.SHAPE_POLY_SET()
    if not board.GetBoardPolygonOutlines(outline):
        return  # KiCad itself finds no closed outline: nothing to compare
    chains = []
    for i in range(outline.OutlineCount()):
        chains.append(outline.COutline(i))
        chains.extend(outline.CHole(i, h) for h in range(outline.HoleCount(i)))
    labels = []
    for row in loops:
        if not labels or labels[-1] != row[3]:
            labels.append(row[3])
    if len(labels) != len(chains):
        failures.append(f"{len(labels)} outline loops, KiCad's outline has {len(chains)}")
    for row in loops:
        point = pcbnew.VECTOR2I(int(row[1]) * NM_PER_DBX, -int(row[2]) * NM_PER_DBX)
        nearest = min(chain.Distance(point, True) for chain in chains)
        if nearest > ON_OUTLINE_NM:
            failures.append(f"outline vertex ({row[1]}, {row[2]}) lies {nearest / 1e6:.4f} mm off KiCad's outline")
            return


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        print("usage: kicad_positions.py BOARD.kicad_pcb TABLES TABLES_EVERY_PAD", file=sys.stderr)
        return 2
    board_path, tables, every_pad_tables = argv[1:]
    board = pcbnew.LoadBoard(board_path)
    footprints = list(board.GetFootprints())
    refs = unique_refs(footprints)
    failures = []
    check_placements(footprints, refs, table(tables, "grdCompInst"), failures)
    check_pads(footprints, refs, table(every_pad_tables, "grdHoles"), failures)
    check_holes(footprints, table(tables, "grdHoles"), failures)
    check_outline_closed([r for r in table(tables, "grdPoint") if r[0] != "Fin"], table(tables, "grdPointTri"),
                         failures)
    check_outline_loops(board, table(tables, "grdPointTri"), failures)
    name = board_path.rsplit("/", 1)[-1]
    for failure in failures:
        print(f"{name}: {failure}")
    pads = sum(len(f.Pads()) for f in footprints)
    if not failures:
        print(f"{name}: {len(footprints)} footprints and {pads} pads where KiCad has them")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
