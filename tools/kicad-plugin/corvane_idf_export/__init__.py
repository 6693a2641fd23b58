# KiCad action plugin "Export IDF 2.0 (Corvane)": runs the installed corvane-cli on the open
# board. KiCad imports this package from its plugin folder; outside KiCad (no pcbnew or wx) only
# the GUI-free module export_logic is of use.
try:
    from .action import CorvaneIdfExport
except ImportError:  # not inside KiCad's PCB editor
    CorvaneIdfExport = None

if CorvaneIdfExport is not None:
    CorvaneIdfExport().register()
