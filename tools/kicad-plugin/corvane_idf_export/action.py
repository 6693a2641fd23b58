"""The action plugin in KiCad's PCB editor: Tools > External Plugins > Export IDF 2.0 (Corvane).
The window part only: the questions, the options dialog and the answer; the rest is export_logic.
"""

import pcbnew
import wx

from . import export_logic as logic


class OptionsDialog(wx.Dialog):
    """Units, origin, minimum hole and pin 1, as the Corvane window offers them, and where the
    parts' outlines come from."""

    def __init__(self, parent, options: logic.ExportOptions):
        super().__init__(parent, title=logic.PLUGIN_NAME)
        self._units = wx.RadioBox(self, label="Output units", choices=["inch", "mil"])
        self._units.SetSelection(1 if options.units == "mil" else 0)
        self._origin = wx.RadioBox(self, label="Board origin", choices=["Absolute", "Relative"])
        self._origin.SetSelection(1 if options.origin == "relative" else 0)
        self._min_hole = wx.TextCtrl(self, value=options.min_hole)
        self._pin1 = wx.CheckBox(self, label="Process pin #1 holes (for references)")
        self._pin1.SetValue(options.pin1)
        self._outlines = wx.RadioBox(self, label="Part outlines",
                                     choices=["From the 3D models' bodies", "From the footprints' drawings"])
        self._outlines.SetSelection(1 if options.outlines == "drawings" else 0)

        hole = wx.BoxSizer(wx.HORIZONTAL)
        hole.Add(wx.StaticText(self, label="Minimum hole diameter to process:"), 0,
                 wx.ALIGN_CENTER_VERTICAL | wx.RIGHT, 6)
        hole.Add(self._min_hole, 0, wx.RIGHT, 6)
        hole.Add(wx.StaticText(self, label="mil"), 0, wx.ALIGN_CENTER_VERTICAL)
        column = wx.BoxSizer(wx.VERTICAL)
        for item in (self._units, self._origin, hole, self._pin1, self._outlines):
            column.Add(item, 0, wx.EXPAND | wx.ALL, 6)
        column.Add(self.CreateStdDialogButtonSizer(wx.OK | wx.CANCEL), 0, wx.EXPAND | wx.ALL, 6)
        self.SetSizerAndFit(column)

    def options(self) -> logic.ExportOptions:
        return logic.ExportOptions(units="mil" if self._units.GetSelection() == 1 else "inch",
                                   origin="relative" if self._origin.GetSelection() == 1 else "absolute",
                                   min_hole=self._min_hole.GetValue().strip(), pin1=self._pin1.GetValue(),
                                   outlines="drawings" if self._outlines.GetSelection() == 1 else "models")


class CorvaneIdfExport(pcbnew.ActionPlugin):
    def defaults(self):
        self.name = logic.PLUGIN_NAME
        self.category = "Export"
        self.description = "Writes the IDF 2.0 board and library files of the board with corvane-cli"
        self.show_toolbar_button = False
        self._options = logic.ExportOptions()

    def Run(self):
        editor = wx.FindWindowByName("PcbFrame")
        try:
            self._export(editor)
        except logic.ExportError as error:
            wx.MessageBox(str(error), logic.PLUGIN_NAME, wx.OK | wx.ICON_ERROR, editor)

    def _export(self, editor):
        board = pcbnew.GetBoard()
        path = logic.board_file(board)
        program = logic.find_program()
        title = editor.GetTitle() if editor is not None else None
        question = logic.save_question(logic.unsaved_changes(board, title))
        if question is not None:
            answer = wx.MessageBox(question, logic.PLUGIN_NAME, wx.YES_NO | wx.CANCEL | wx.ICON_QUESTION, editor)
            if answer == wx.CANCEL:
                return
            if answer == wx.YES and not pcbnew.SaveBoard(path, board):
                raise logic.ExportError(f"The board could not be saved as {path}.")

        dialog = OptionsDialog(editor, self._options)
        try:
            if dialog.ShowModal() != wx.ID_OK:
                return
            self._options = dialog.options()
        finally:
            dialog.Destroy()

        with wx.BusyCursor():
            result = logic.run_export(program, path, self._options)
        icon = wx.ICON_INFORMATION if result.ok else wx.ICON_ERROR
        wx.MessageBox(result.text(), logic.PLUGIN_NAME, wx.OK | icon, editor)
