"""Checks that corvane-cli places 3D models seen from above as KiCad itself places them: the
signs of the rotations and of the offsets, the order of the turns, the scale and a bottom
footprint's mirroring. KiCad's own STEP export (kicad2step) places the same off-centre box on a
board of footprints with every kind of placement; the box of each placed solid, taken back into
its footprint's frame, must be the library outline that corvane-cli writes for that footprint,
within 0.005 mm on each side. Nothing here shares corvane-cli's code.

usage: /usr/bin/python3 kicad_placement_check.py CORVANE_CLI FOLDER   (under a display: kicad2step
needs one)
"""

import os
import subprocess
import sys
import time

sys.path.append("/usr/lib/freecad-python3/lib")
import FreeCAD  # noqa: E402
import Part  # noqa: E402
from compare_heights import read_outlines  # noqa: E402  (beside this script)

TOLERANCE_MM = 0.005
SPACING_MM = 20

# side, offset (mm), scale, rotation (degrees) of the model in each footprint; each model stands
# above the board, so that it gives the footprint its height and its outline.
CASES = [
    ("F.Cu", "0 0 0", "1 1 1", "0 0 0"),
    ("F.Cu", "1 2 0", "1 1 1", "0 0 30"),
    ("F.Cu", "0.5 -1 0", "1 1 1", "0 0 -45"),
    ("F.Cu", "0 0 0", "1 1 1", "-90 0 0"),
    ("F.Cu", "0 0 0", "1 1 1", "0 90 0"),
    ("F.Cu", "0.3 0 0", "1 1 1", "20 30 40"),
    ("F.Cu", "0 0 0", "2 1 1", "0 0 90"),
    ("B.Cu", "1 2 0", "1 1 1", "0 0 30"),
    ("B.Cu", "0 0 0", "1 1 1", "-90 0 15"),
]


def write_board(folder):
    # An off-centre box with a step on one side, so that every turn and mirroring shows.
    body = Part.makeBox(2, 1, 0.5).fuse(Part.makeBox(0.5, 0.4, 0.8, FreeCAD.Vector(1.5, 0.6, 0)))
    body.exportStep(os.path.join(folder, "box.step"))
    footprints = []
    for i, (side, offset, scale, rotate) in enumerate(CASES):
        silk = "F.SilkS" if side == "F.Cu" else "B.SilkS"
        footprints.append(
            f'  (footprint "Check:P{i}" (layer "{side}") (at {SPACING_MM * (i + 1)} 50)\n'
            f'    (fp_text reference "P{i}" (at 0 0) (layer "{silk}") hide (effects (font (size 1 1) (thickness 0.15))))\n'
            f'    (fp_text value "P{i}" (at 0 0) (layer "{silk}") hide (effects (font (size 1 1) (thickness 0.15))))\n'
            f'    (model "{os.path.abspath(folder)}/box.step" (offset (xyz {offset})) (scale (xyz {scale})) (rotate (xyz {rotate}))))\n')
    right = SPACING_MM * (len(CASES) + 1)
    with open(os.path.join(folder, "board.kicad_pcb"), "w") as out:
        out.write('(kicad_pcb (version 20211014) (generator pcbnew)\n  (general (thickness 1.6))\n'
                  '  (layers (0 "F.Cu" signal) (31 "B.Cu" signal) (36 "B.SilkS" user) (37 "F.SilkS" user)\n'
                  '    (44 "Edge.Cuts" user))\n  (setup (pad_to_mask_clearance 0))\n  (net 0 "")\n'
                  + "".join(footprints) +
                  f'  (gr_rect (start 0 30) (end {right} 70) (layer "Edge.Cuts") (width 0.1))\n)\n')


def kicad_export(folder):
    """kicad2step writes the file, then shows its window and waits: the file is taken once its
    last line is written, and the program stopped."""
    out = os.path.join(folder, "kicad.step")
    program = subprocess.Popen(["kicad2step", "-f", "-o", out, os.path.join(folder, "board.kicad_pcb")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(600):
            if program.poll() is not None and not os.path.exists(out):
                break
            if os.path.exists(out) and open(out, "rb").read().rstrip().endswith(b"END-ISO-10303-21;"):
                return out
            time.sleep(0.1)
    finally:
        program.kill()
        program.wait()
    sys.exit("FAIL: kicad2step wrote no STEP file")


def main():
    cli, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    write_board(folder)
    subprocess.run([cli, "board.kicad_pcb", "--units", "mil"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ours = read_outlines(os.path.join(folder, "board.LIB"))
    theirs = {}
    for solid in Part.read(kicad_export(folder)).Solids:
        box = solid.optimalBoundingBox()
        index = round((box.Center.x) / SPACING_MM) - 1
        if not 0 <= index < len(CASES) or box.XLength > SPACING_MM:
            continue  # the board itself
        # KiCad's STEP has Y up; a bottom footprint's frame is mirrored in Y.
        origin_x, origin_y = SPACING_MM * (index + 1), -50
        if CASES[index][0] == "F.Cu":
            frame = [box.XMin - origin_x, box.XMax - origin_x, box.YMin - origin_y, box.YMax - origin_y]
        else:
            frame = [box.XMin - origin_x, box.XMax - origin_x, origin_y - box.YMax, origin_y - box.YMin]
        theirs[f"P{index}"] = frame
    failures = []
    for i, case in enumerate(CASES):
        name = f"P{i}"
        if name not in theirs or name not in ours:
            failures.append(f"{name}: no solid from kicad2step or no library block from corvane-cli")
            continue
        for side, a, b in zip(("left", "right", "front", "back"), ours[name], theirs[name]):
            if abs(a - b) > TOLERANCE_MM:
                failures.append(f"{name} {case}: the library outline's {side} is {a:.4f} mm, KiCad places the "
                                f"model's {side} at {b:.4f} mm")
    print(f"placement check: {len(CASES)} footprints, {len(theirs)} placed by kicad2step, "
          f"{len(failures)} differences")
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
