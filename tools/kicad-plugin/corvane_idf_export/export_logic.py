"""What the KiCad action plugin does that needs no window: finding corvane-cli, building its
command line from the dialog's options, deciding whether to ask about unsaved changes, running
the program and reading what it said. Plain Python; KiCad's pcbnew objects come in as arguments.
"""

import os
import shutil
import subprocess
from dataclasses import dataclass, field
from typing import Callable, List, Mapping, Optional

PLUGIN_NAME = "Export IDF 2.0 (Corvane)"
PROGRAM_NAME = "corvane-cli"
# Where the package and `cmake --install` put the program: KiCad started from the desktop's menu
# may run with a shorter PATH than a shell has.
INSTALL_FOLDERS = ("/usr/bin", "/usr/local/bin", os.path.expanduser("~/.local/bin"))
RUN_TIMEOUT_SECONDS = 600
# What corvane-cli starts its notes with, and the note that says where the parts' heights came from.
NOTE_PREFIX = "note: "
HEIGHTS_NOTE = ": heights of "


class ExportError(Exception):
    """The export cannot run; the message says why, in words for the person."""


@dataclass
class ExportOptions:
    # Mil: the inch mode writes inch values under the units word THOU, which MCAD readers that
    # follow IDF take as thousandths of an inch.
    units: str = "mil"  # inch | mil
    origin: str = "absolute"  # absolute | relative
    min_hole: str = "93"  # mils, as typed
    pin1: bool = False
    # Library outlines from the bodies of the 3D models that give the heights, or from the
    # footprints' drawings.
    outlines: str = "models"  # models | drawings


@dataclass
class ExportResult:
    exit_code: int
    saved_as: List[str] = field(default_factory=list)  # the "... saved as ..." lines
    messages: List[str] = field(default_factory=list)  # what the program said on stderr, but its notes
    heights: str = ""  # where the parts' heights came from (a KiCad board's summary), without "note: "
    notes: List[str] = field(default_factory=list)  # the program's other notes, without "note: "

    @property
    def ok(self) -> bool:
        return self.exit_code == 0

    def text(self) -> str:
        """What the plugin shows: the "saved as" lines, where the heights came from, the notes and
        the messages."""
        lines = self.saved_as + ([self.heights] if self.heights else []) + self.notes + self.messages
        if not self.ok and not self.messages:
            lines.append(f"{PROGRAM_NAME} ended with exit status {self.exit_code}.")
        return "\n".join(lines)


def find_program(environ: Mapping[str, str] = os.environ,
                 which: Callable[[str], Optional[str]] = shutil.which,
                 is_program: Callable[[str], bool] = lambda path: os.path.isfile(path) and os.access(path, os.X_OK),
                 ) -> str:
    """corvane-cli: the one CORVANE_CLI names, else the one on PATH, else an installed one."""
    named = environ.get("CORVANE_CLI")
    if named:
        if is_program(named):
            return named
        raise ExportError(f"CORVANE_CLI names {named}, which is not a program.")
    found = which(PROGRAM_NAME)
    if found:
        return found
    for folder in INSTALL_FOLDERS:
        candidate = os.path.join(folder, PROGRAM_NAME)
        if is_program(candidate):
            return candidate
    raise ExportError(f"{PROGRAM_NAME} was not found on PATH or in {', '.join(INSTALL_FOLDERS)}. "
                      "Install the corvane package, or set CORVANE_CLI to the program.")


def build_command(program: str, board_path: str, options: ExportOptions) -> List[str]:
    if options.units not in ("inch", "mil"):
        raise ValueError(f"units: {options.units}")
    if options.origin not in ("absolute", "relative"):
        raise ValueError(f"origin: {options.origin}")
    if options.outlines not in ("models", "drawings"):
        raise ValueError(f"outlines: {options.outlines}")
    command = [program, board_path, "--units", options.units, "--origin", options.origin,
               "--min-hole", options.min_hole, "--outlines", options.outlines]
    if options.pin1:
        command.append("--pin1")
    return command


def board_file(board) -> str:
    """The board's file, which corvane-cli reads: the board must have been saved once."""
    path = board.GetFileName()
    if not path:
        raise ExportError("The board has no file yet. Save it, then export.")
    return path


def unsaved_changes(board, editor_title: Optional[str] = None) -> Optional[bool]:
    """Whether the open board differs from its file: the board says so where KiCad tells
    (IsContentModified), else the editor's title starts with "*" when there are changes;
    None when neither tells."""
    modified = getattr(board, "IsContentModified", None)
    if callable(modified):
        return bool(modified())
    if editor_title is not None:
        return editor_title.startswith("*")
    return None


def save_question(unsaved: Optional[bool]) -> Optional[str]:
    """The question asked before the export, or None when the file is the board as shown. The
    export reads the file: nothing is saved unless the person says so."""
    if unsaved is False:
        return None
    if unsaved:
        lead = "The board has unsaved changes."
    else:
        lead = "Changes made since the board was last saved are not in its file."
    return (f"{lead}\n\nYes: save the board, then export it.\n"
            "No: export the board as it was last saved.\nCancel: do not export.")


def read_result(exit_code: int, stdout: str, stderr: str) -> ExportResult:
    saved_as = [line.strip() for line in stdout.splitlines() if " saved as " in line]
    messages, notes, heights = [], [], ""
    for line in (line.rstrip() for line in stderr.splitlines() if line.strip()):
        if not line.startswith(NOTE_PREFIX):
            messages.append(line)
        elif HEIGHTS_NOTE in line and not heights:
            heights = line[len(NOTE_PREFIX):]
        else:
            notes.append(line[len(NOTE_PREFIX):])
    return ExportResult(exit_code, saved_as, messages, heights, notes)


def run_export(program: str, board_path: str, options: ExportOptions,
               run: Callable[..., subprocess.CompletedProcess] = subprocess.run) -> ExportResult:
    """Runs corvane-cli in the board's folder and reads what it said."""
    command = build_command(program, board_path, options)
    try:
        done = run(command, cwd=os.path.dirname(os.path.abspath(board_path)), capture_output=True,
                   text=True, timeout=RUN_TIMEOUT_SECONDS, check=False)
    except OSError as error:
        raise ExportError(f"{program} could not be started: {error.strerror or error}") from error
    except subprocess.TimeoutExpired as error:
        raise ExportError(f"{program} did not end within {RUN_TIMEOUT_SECONDS} seconds.") from error
    return read_result(done.returncode, done.stdout, done.stderr)
