#!/usr/bin/env python3
"""Tests of mcad_return.py on small pairs written here: the units it reads, the fields it writes
for IDF 3.0 and 2.0, holes that go with their part, and the changes it expects.

    python3 tools/mcad/test_mcad_return.py
"""

import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mcad_return  # noqa: E402

# A 2000 x 1000 board with a round cutout, a hole of the board and a part U1 that owns two holes;
# {T} is the thickness line, {S} the scale of every length (1 for thou, 0.001 for inch mode).
BOARD = """.HEADER
board_file 2.0 "test" 2024/01/01.00:00:00 1
small THOU
.END_HEADER
.BOARD_OUTLINE
{T}
0 0 0 0
0 {2000} 0 0
0 {2000} {1000} 0
0 0 {1000} 0
0 0 0 0
1 {1500} {500} 0
1 {1600} {500} 360
.END_BOARD_OUTLINE
.DRILLED_HOLES
{100} {100} {100} NPTH BOARD
{40} {1100} {500} PTH U1
{40} {900} {500} PTH U1
.END_DRILLED_HOLES
.PLACEMENT
DIP8 NE555 U1
{1000} {500} 0 TOP PLACED
0805 RES R1
{400} {400} 90 BOTTOM PLACED
.END_PLACEMENT
"""
LIBRARY = """.HEADER
library_file 2.0 "test" 2024/01/01.00:00:00 1
.END_HEADER
.ELECTRICAL
DIP8 NE555 THOU {200}
0 {-200} {-150} 0
0 {200} {-150} 0
0 {200} {150} 0
0 {-200} {150} 0
0 {-200} {-150} 0
.END_ELECTRICAL
.ELECTRICAL
0805 RES THOU {30}
0 {-40} {-25} 0
0 {40} {-25} 0
0 {40} {25} 0
0 {-40} {25} 0
0 {-40} {-25} 0
.END_ELECTRICAL
"""


def scaled(template, scale, thickness):
    """The template with each {N} written as N * scale."""
    out = template.replace("{T}", thickness)
    while "{" in out:
        start = out.index("{")
        end = out.index("}", start)
        out = out[:start] + f"{float(out[start + 1:end]) * scale:g}" + out[end + 1:]
    return out


class Folder(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory()
        self.folder = self.temporary.name

    def tearDown(self):
        self.temporary.cleanup()

    def pair(self, scale=1.0, thickness="62.99", name="sent"):
        board = os.path.join(self.folder, name + ".BRD")
        with open(board, "w") as f:
            f.write(scaled(BOARD, scale, thickness))
        with open(os.path.join(self.folder, name + ".LIB"), "w") as f:
            f.write(scaled(LIBRARY, scale, thickness))
        return board

    def run_tool(self, *args):
        return mcad_return.main([str(a) for a in args])


class Units(Folder):
    def test_units(self):
        # name, scale of the values, thickness line, millimetres of the board's 2000 across
        cases = [
            ("thou", 1.0, "62.99", 50.8),
            ("inch_mode_by_thickness", 0.001, "0.06299", 50.8),
            ("inch_mode_by_size", 0.001, "", 50.8),
            ("thou_without_thickness", 1.0, "", 50.8),
        ]
        for name, scale, thickness, width in cases:
            with self.subTest(name):
                text = scaled(BOARD, scale, thickness)
                if not thickness:
                    text = text.replace(".BOARD_OUTLINE\n\n", ".BOARD_OUTLINE\n")
                board = os.path.join(self.folder, name + ".BRD")
                with open(board, "w") as f:
                    f.write(text)
                with open(os.path.join(self.folder, name + ".LIB"), "w") as f:
                    f.write(scaled(LIBRARY, scale, thickness))
                pair = mcad_return.read_pair(board)
                self.assertEqual(len(pair["outline"]), 7)
                self.assertAlmostEqual(pair["outline"][1][1], width, places=6)
                self.assertAlmostEqual(pair["blocks"][0]["height"], 200 * 0.0254, places=6)


class Writing(Folder):
    def test_version_3_fields(self):
        sent = self.pair()
        self.assertEqual(self.run_tool(sent, "-o", os.path.join(self.folder, "back.emn")), 0)
        with open(os.path.join(self.folder, "back.emn"), newline="") as f:
            lines = f.read().split("\r\n")
        self.assertEqual(lines[1].split()[:2], ["BOARD_FILE", "3.0"])
        self.assertEqual(lines[2], "small MM")
        self.assertIn(".BOARD_OUTLINE MCAD", lines)
        self.assertIn("1.600", lines)  # 62.99 thou, three decimals
        self.assertIn("2.540 2.540 2.540 NPTH BOARD MTG ECAD", lines)
        self.assertIn("1.016 27.940 12.700 PTH U1 PIN ECAD", lines)
        self.assertIn("25.400 12.700 0.000 0.000 TOP ECAD", lines)
        self.assertIn("1 40.640 12.700 360.000", lines)
        with open(os.path.join(self.folder, "back.emp"), newline="") as f:
            library = f.read().split("\r\n")
        self.assertIn("DIP8 NE555 MM 5.080", library)

    def test_version_2_from_3(self):
        sent = self.pair()
        self.run_tool(sent, "-o", os.path.join(self.folder, "back.emn"))
        back = os.path.join(self.folder, "again.BRD")
        self.assertEqual(self.run_tool(os.path.join(self.folder, "back.emn"), "-o", back, "--format", "2.0"), 0)
        with open(back) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[2], "small THOU")
        self.assertIn("100.0 100.0 100.0 NPTH BOARD", lines)
        self.assertIn("1000.0 500.0 0.000 TOP PLACED", lines)
        self.assertIn("400.0 400.0 90.000 BOTTOM PLACED", lines)


class Edits(Folder):
    def returned(self, *edits):
        sent = self.pair()
        back = os.path.join(self.folder, "back.emn")
        expect = os.path.join(self.folder, "expect.json")
        self.assertEqual(self.run_tool(sent, "-o", back, "--expect", expect, *edits), 0)
        with open(expect) as f:
            expected = sorted((c["kind"], c.get("ref")) for c in json.load(f)["changes"])
        return mcad_return.read_pair(back), expected

    def holes_of_u1(self, pair):
        return sorted((round(h["x"], 3), round(h["y"], 3)) for h in pair["holes"] if h["owner"] == "U1")

    def test_holes_go_with_their_part(self):
        # name, edits, U1's holes after (mm), the changes expected
        cases = [
            ("move", ["--move", "U1", "1", "-2"], [(23.86, 10.7), (28.94, 10.7)], [("moved", "U1")]),
            ("turn", ["--turn", "U1", "90"], [(25.4, 10.16), (25.4, 15.24)], [("turned", "U1")]),
            ("flip", ["--flip", "U1"], [(22.86, 12.7), (27.94, 12.7)], [("side", "U1")]),
            ("remove", ["--remove", "U1"], [], [("hole-removed", None), ("hole-removed", None), ("removed", "U1")]),
        ]
        for name, edits, holes, expected in cases:
            with self.subTest(name):
                pair, got = self.returned(*edits)
                self.assertEqual(self.holes_of_u1(pair), holes)
                self.assertEqual(got, sorted(expected, key=str))

    def test_board_and_library_edits(self):
        pair, got = self.returned("--move-hole", "1", "0.5", "0", "--add-hole", "2.5", "10", "10", "--thickness", "2",
                                  "--height", "DIP8", "NE555", "9", "--scale-outline", "0805", "RES", "1.5",
                                  "--move-vertex", "1", "-1", "-1", "--keepout", "1", "1", "3", "3",
                                  "--status", "R1", "MCAD", "--offset", "R1", "0.3",
                                  "--add", "X9", "0805", "RES", "10", "20", "0", "top")
        self.assertEqual(got, sorted([("hole-moved", None), ("hole-added", None), ("thickness", None),
                                      ("height", "U1"), ("outline", "R1"), ("board-outline", None),
                                      ("not-compared", None), ("status", "R1"), ("offset", "R1"),
                                      ("added", "X9")], key=str))
        # The first vertex and the record that closes the loop move together.
        self.assertEqual(pair["outline"][0][1:3], [-1.0, -1.0])
        self.assertEqual(pair["outline"][4][1:3], [-1.0, -1.0])

    def test_refused_edits(self):
        sent = self.pair()
        back = os.path.join(self.folder, "back.BRD")
        for name, edits in [("unknown_part", ["--move", "U9", "1", "1"]),
                            ("unknown_block", ["--height", "DIP9", "X", "1"]),
                            ("offset_in_2_0", ["--format", "2.0", "--offset", "U1", "1"]),
                            ("no_such_hole", ["--remove-hole", "9"])]:
            with self.subTest(name):
                message = io.StringIO()
                with contextlib.redirect_stderr(message):
                    self.assertEqual(self.run_tool(sent, "-o", back, *edits), 2)
                self.assertTrue(message.getvalue().startswith("error: "))
                self.assertFalse(os.path.exists(back))


if __name__ == "__main__":
    unittest.main()
