"""Tests of the KiCad plugin's GUI-free logic, with Debian's python3:

    /usr/bin/python3 tools/kicad-plugin/test_export_logic.py

With CORVANE_TEST_BOARD naming a KiCad board (and CORVANE_CLI a corvane-cli, or one on PATH),
the export also runs for real on that board, loaded with KiCad's pcbnew module (.ci/kicad does
this with a demonstration board).
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "corvane_idf_export"))
import export_logic as logic  # noqa: E402


class FakeBoard:
    def __init__(self, path="", modified=None):
        self._path = path
        if modified is not None:
            self.IsContentModified = lambda: modified

    def GetFileName(self):
        return self._path


class CommandTest(unittest.TestCase):
    def test_options_become_arguments(self):
        cases = [
            # Mil unless chosen otherwise: MCAD readers take the inch mode's values as thousandths.
            ("defaults", logic.ExportOptions(),
             ["cli", "b.kicad_pcb", "--units", "mil", "--origin", "absolute", "--min-hole", "93", "--outlines",
              "models"]),
            ("inch_chosen", logic.ExportOptions(units="inch"),
             ["cli", "b.kicad_pcb", "--units", "inch", "--origin", "absolute", "--min-hole", "93", "--outlines",
              "models"]),
            ("mil_relative_pin1", logic.ExportOptions("mil", "relative", "12.5", True),
             ["cli", "b.kicad_pcb", "--units", "mil", "--origin", "relative", "--min-hole", "12.5", "--outlines",
              "models", "--pin1"]),
            ("outlines_from_drawings", logic.ExportOptions(outlines="drawings"),
             ["cli", "b.kicad_pcb", "--units", "mil", "--origin", "absolute", "--min-hole", "93", "--outlines",
              "drawings"]),
            # The program checks the text as the window does: it is passed as typed.
            ("hole_text_as_typed", logic.ExportOptions(min_hole="9a"),
             ["cli", "b.kicad_pcb", "--units", "mil", "--origin", "absolute", "--min-hole", "9a", "--outlines",
              "models"]),
        ]
        for name, options, expected in cases:
            with self.subTest(name):
                self.assertEqual(logic.build_command("cli", "b.kicad_pcb", options), expected)

    def test_unknown_choice_is_a_bug(self):
        with self.assertRaises(ValueError):
            logic.build_command("cli", "b.kicad_pcb", logic.ExportOptions(units="mm"))
        with self.assertRaises(ValueError):
            logic.build_command("cli", "b.kicad_pcb", logic.ExportOptions(outlines="boxes"))


class FindProgramTest(unittest.TestCase):
    def test_where_the_program_is_looked_for(self):
        cases = [
            ("named_by_environment", {"CORVANE_CLI": "/opt/c/corvane-cli"}, "/usr/bin/corvane-cli",
             {"/opt/c/corvane-cli"}, "/opt/c/corvane-cli"),
            ("on_path", {}, "/home/u/bin/corvane-cli", set(), "/home/u/bin/corvane-cli"),
            ("installed_but_not_on_path", {}, None, {"/usr/local/bin/corvane-cli"}, "/usr/local/bin/corvane-cli"),
        ]
        for name, environ, on_path, programs, expected in cases:
            with self.subTest(name):
                found = logic.find_program(environ, lambda _: on_path, lambda path: path in programs)
                self.assertEqual(found, expected)

    def test_missing_program_says_how_to_get_it(self):
        cases = [
            ("nowhere", {}, "Install the corvane package"),
            ("environment_names_no_program", {"CORVANE_CLI": "/nonexistent"}, "CORVANE_CLI names /nonexistent"),
        ]
        for name, environ, message in cases:
            with self.subTest(name):
                with self.assertRaises(logic.ExportError) as raised:
                    logic.find_program(environ, lambda _: None, lambda _: False)
                self.assertIn(message, str(raised.exception))


class SavingTest(unittest.TestCase):
    def test_unsaved_changes(self):
        cases = [
            ("board_tells_modified", FakeBoard("b", True), "b — PCB Editor", True),
            ("board_tells_saved", FakeBoard("b", False), "*b — PCB Editor", False),
            ("title_marks_changes", FakeBoard("b"), "*b — PCB Editor", True),
            ("title_without_mark", FakeBoard("b"), "b — PCB Editor", False),
            ("nothing_tells", FakeBoard("b"), None, None),
        ]
        for name, board, title, expected in cases:
            with self.subTest(name):
                self.assertIs(logic.unsaved_changes(board, title), expected)

    def test_asks_unless_the_file_is_the_board(self):
        self.assertIsNone(logic.save_question(False))
        self.assertTrue(logic.save_question(True).startswith("The board has unsaved changes."))
        self.assertIn("not in its file", logic.save_question(None))

    def test_a_board_never_saved_cannot_be_exported(self):
        with self.assertRaises(logic.ExportError):
            logic.board_file(FakeBoard(""))


class ResultTest(unittest.TestCase):
    def test_reading_what_the_program_said(self):
        saved = "Board file saved as /w/b.brd\nLibrary file saved as /w/b.lib\n"
        cases = [
            ("written", 0, saved, "", ["Board file saved as /w/b.brd", "Library file saved as /w/b.lib"], [],
             "Board file saved as /w/b.brd\nLibrary file saved as /w/b.lib"),
            ("rejected_text", 2, "", "You must enter numerical values only!\n", [],
             ["You must enter numerical values only!"], "You must enter numerical values only!"),
            ("silent_failure", 4, "", "", [], [], "corvane-cli ended with exit status 4."),
        ]
        for name, code, out, err, saved_as, messages, text in cases:
            with self.subTest(name):
                result = logic.read_result(code, out, err)
                self.assertEqual(result.saved_as, saved_as)
                self.assertEqual(result.messages, messages)
                self.assertEqual(result.ok, code == 0)
                self.assertEqual(result.text(), text)

    def test_heights_and_notes_follow_the_saved_as_lines(self):
        saved = "Board file saved as /w/b.brd\nLibrary file saved as /w/b.lib\n"
        heights = ("/w/b.kicad_pcb: heights of 3 footprints: 1 from fields, 1 from 3D models, "
                   "0 from the heights table, 1 none (the default of 1 mil): 1 no model named")
        err = ('note: /w/b.kicad_pcb: "10\u00b5F" is written as "10uF" (names in the files are plain ASCII)\n'
               f"note: {heights}\n")
        result = logic.read_result(0, saved, err)
        self.assertEqual(result.messages, [])
        self.assertEqual(result.heights, heights)
        self.assertEqual(result.notes,
                         ['/w/b.kicad_pcb: "10\u00b5F" is written as "10uF" (names in the files are plain ASCII)'])
        self.assertEqual(result.text().splitlines(),
                         result.saved_as + [heights, result.notes[0]])

    def test_a_program_that_cannot_start(self):
        with self.assertRaises(logic.ExportError):
            logic.run_export("/nonexistent/corvane-cli", "/tmp/b.kicad_pcb", logic.ExportOptions())


@unittest.skipUnless(os.environ.get("CORVANE_TEST_BOARD"), "CORVANE_TEST_BOARD names no board")
class DemoBoardTest(unittest.TestCase):
    """The export of a real board as KiCad has it open: pcbnew gives the board's file."""

    def test_export_writes_both_files_beside_the_board(self):
        import pcbnew

        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "demo.kicad_pcb")
            shutil.copyfile(os.environ["CORVANE_TEST_BOARD"], path)
            board = pcbnew.LoadBoard(path)
            self.assertEqual(logic.board_file(board), path)
            result = logic.run_export(logic.find_program(), logic.board_file(board),
                                      logic.ExportOptions(units="mil", pin1=True))
            self.assertTrue(result.ok, result.text())
            self.assertEqual(result.messages, [])
            self.assertIn(" footprints: ", result.heights)
            # The status lines give the path in lower case.
            self.assertEqual(result.saved_as, [f"Board file saved as {folder.lower()}/demo.brd",
                                               f"Library file saved as {folder.lower()}/demo.lib"])
            for name in ("demo.BRD", "demo.LIB"):
                self.assertTrue(os.path.getsize(os.path.join(folder, name)) > 0, name)
            with open(os.path.join(folder, "demo.BRD"), "rb") as brd:
                header = [brd.readline() for _ in range(3)]
            self.assertEqual(header[2].split()[-1], b"THOU")

            # A rejected option comes back as the program's message.
            rejected = logic.run_export(logic.find_program(), path, logic.ExportOptions(min_hole="9a"))
            self.assertEqual((rejected.exit_code, rejected.messages), (2, ["You must enter numerical values only!"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
