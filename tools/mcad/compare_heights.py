"""Compares what mechanical CAD gets with what the board's 3D models say.

usage: python3 compare_heights.py NAME.BRD NAME.LIB FREECAD.json [EXPECTED.json]

- FREECAD.json (tools/mcad/freecad_import.py): FreeCAD built one valid board solid, and a part for
  every placement of the board file;
- EXPECTED.json (tools/mcad/model_heights.py), when given: every part whose shown models resolve
  carries the models' height in the library file and in FreeCAD's part, within 0.01 mm, and is as
  large as the models' body: its library outline reaches as far as the box of the body and of the
  pads' centres (which the outline always takes in), within 0.05 mm on each side, and so does
  FreeCAD's part across the board, for a part turned by a multiple of 90 degrees.
Prints one line of counts; exits 1 with a line per failure.
"""

import json
import sys

TOLERANCE_MM = 0.01
OUTLINE_TOLERANCE_MM = 0.05
MM_PER_MIL = 0.0254


def read_placements(board_path):
    """refDes -> component type, and refDes -> rotation in degrees, from the board file's
    placement section."""
    lines = open(board_path, encoding="latin-1", newline="").read().split("\r\n")
    start, end = lines.index(".PLACEMENT"), lines.index(".END_PLACEMENT")
    placements, rotations = {}, {}
    for first in range(start + 1, end, 2):
        fields = lines[first].split()
        placements[fields[2]] = fields[1]
        rotations[fields[2]] = float(lines[first + 1].split()[2])
    return placements, rotations


def read_outlines(library_path):
    """component type -> the box of its outline [left, right, front, back] in mm, from the
    library file (mil units): the rectangle's corners, or a circle's centre and radius."""
    lines = open(library_path, encoding="latin-1", newline="").read().split("\r\n")
    outlines = {}
    for i, line in enumerate(lines):
        if line != ".ELECTRICAL":
            continue
        kind = lines[i + 1].split()[1]
        points = []
        for loop_line in lines[i + 2:]:
            if loop_line.startswith(".END_"):
                break
            fields = loop_line.split()
            points.append((float(fields[1]) * MM_PER_MIL, float(fields[2]) * MM_PER_MIL, float(fields[3])))
        if any(angle != 0 for _, _, angle in points):
            (x0, y0, _), (x1, y1, _) = points[0], points[1]
            cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, abs(x0 - x1) / 2
            box = [cx - r, cx + r, cy - r, cy + r]
        else:
            box = [min(p[0] for p in points), max(p[0] for p in points),
                   min(p[1] for p in points), max(p[1] for p in points)]
        outlines.setdefault(kind, box)
    return outlines


def expected_outline(answer):
    """The box that the outline must have: the body's, widened to the pads' centres."""
    left, right, front, back = answer["body"]
    for x, y in answer["pads"]:
        left, right, front, back = min(left, x), max(right, x), min(front, y), max(back, y)
    return [left, right, front, back]


def compare_outline(ref, answer, box, part, rotation):
    """The failures of one part's outline: in the library file, and across the board in FreeCAD."""
    failures = []
    expected = expected_outline(answer)
    sides = ("left", "right", "front", "back")
    for side, ours, theirs in zip(sides, box, expected):
        if abs(ours - theirs) > OUTLINE_TOLERANCE_MM:
            failures.append(f"{ref}: the library outline's {side} is at {ours:.4f} mm, the model's body and pads "
                            f"reach {theirs:.4f} mm ({answer['model']})")
    quarter_turns = rotation / 90
    if part is not None and quarter_turns == int(quarter_turns):
        across = [expected[1] - expected[0], expected[3] - expected[2]]
        if int(quarter_turns) % 2:
            across.reverse()
        for axis, built, wanted in zip("xy", (part.get("xlength"), part.get("ylength")), across):
            if built is not None and abs(built - wanted) > 2 * OUTLINE_TOLERANCE_MM:
                failures.append(f"{ref}: FreeCAD built it {built:.4f} mm along {axis}, its body and pads span "
                                f"{wanted:.4f} mm")
    return failures


def read_heights(library_path):
    """component type -> height in mm, from the library file (mil units)."""
    lines = open(library_path, encoding="latin-1", newline="").read().split("\r\n")
    heights = {}
    for i, line in enumerate(lines):
        if line == ".ELECTRICAL":
            fields = lines[i + 1].split()
            assert fields[2] == "THOU", f"{library_path}: expected mil units (THOU), got {fields[2]}"
            heights[fields[1]] = float(fields[3]) * MM_PER_MIL
    return heights


def main():
    board_path, library_path, freecad_path = sys.argv[1:4]
    expected = json.load(open(sys.argv[4])) if len(sys.argv) > 4 else {}
    failures = []
    built = json.load(open(freecad_path))
    board = built.get("board")
    if "error" in built:
        failures.append("FreeCAD's importer failed: " + built["error"].strip().splitlines()[-1])
    if not board or not board["valid"] or board["solids"] < 1 or board["volume"] <= 0:
        failures.append(f"FreeCAD built no valid board solid: {board}")
    placements, rotations = read_placements(board_path)
    heights = read_heights(library_path)
    outlines = read_outlines(library_path)
    parts = built.get("parts", {})
    # FreeCAD labels the parts by reference designator, but makes labels of its own of some
    # (signs it does not keep in a label): those are counted, not compared.
    if len(parts) < len(placements):
        missing = sorted(set(placements) - set(parts))
        failures.append(f"FreeCAD built {len(parts)} parts of {len(placements)} placed: "
                        f"none for {' '.join(missing[:10])}")

    from_models = checked = outlined = 0
    for ref, answer in sorted(expected.items()):
        if answer["source"] != "model":
            continue
        from_models += 1
        if ref not in placements:
            continue  # a part the files name otherwise (a repeated or empty reference)
        checked += 1
        height = answer["heightMm"]
        ours = heights[placements[ref]]
        if abs(ours - height) > TOLERANCE_MM:
            failures.append(f"{ref}: the library file says {ours:.4f} mm, its model {height:.4f} mm "
                            f"({answer['model']})")
        if ref in parts and abs(parts[ref]["zlength"] - height) > TOLERANCE_MM:
            failures.append(f"{ref}: FreeCAD built it {parts[ref]['zlength']:.4f} mm tall, its model is {height:.4f} mm")
        if answer.get("body"):
            outlined += 1
            failures += compare_outline(ref, answer, outlines[placements[ref]], parts.get(ref), rotations[ref])
    print(f"{board_path}: board solid {'valid' if board and board['valid'] else 'NOT valid'}, "
          f"{len(parts)} parts built of {len(placements)} placed; {from_models} parts with a model, "
          f"{checked} compared with their model's height, {outlined} with their model's body")
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
