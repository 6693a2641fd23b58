"""Compares what mechanical CAD gets with what the board's 3D models say.

usage: python3 compare_heights.py NAME.BRD NAME.LIB FREECAD.json [EXPECTED.json]

- FREECAD.json (tools/mcad/freecad_import.py): FreeCAD built one valid board solid, and a part for
  every placement of the board file;
- EXPECTED.json (tools/mcad/model_heights.py), when given: every part whose shown models resolve
  carries the models' height in the library file and in FreeCAD's part, within 0.01 mm.
Prints one line of counts; exits 1 with a line per failure.
"""

import json
import sys

TOLERANCE_MM = 0.01
MM_PER_MIL = 0.0254


def read_placements(board_path):
    """refDes -> component type, from the board file's placement section."""
    lines = open(board_path, encoding="latin-1", newline="").read().split("\r\n")
    start, end = lines.index(".PLACEMENT"), lines.index(".END_PLACEMENT")
    placements = {}
    for first in range(start + 1, end, 2):
        fields = lines[first].split()
        placements[fields[2]] = fields[1]
    return placements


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
    placements = read_placements(board_path)
    heights = read_heights(library_path)
    parts = built.get("parts", {})
    # FreeCAD labels the parts by reference designator, but makes labels of its own of some
    # (signs it does not keep in a label): those are counted, not compared.
    if len(parts) < len(placements):
        missing = sorted(set(placements) - set(parts))
        failures.append(f"FreeCAD built {len(parts)} parts of {len(placements)} placed: "
                        f"none for {' '.join(missing[:10])}")

    from_models = checked = 0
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
    print(f"{board_path}: board solid {'valid' if board and board['valid'] else 'NOT valid'}, "
          f"{len(parts)} parts built of {len(placements)} placed; {from_models} parts with a model, "
          f"{checked} compared with their model's height")
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
