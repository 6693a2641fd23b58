"""A FreeCAD macro: imports the IDF pair named by $IDF_BOARD (NAME.emn with NAME.emp beside it)
with FreeCAD's own IDF importer, as a mechanical engineer would, and writes what it built to
$IDF_RESULT as JSON: the board solid (valid, number of solids, volume, Z range) and each placed
part by its label (reference designator) with its Z range and its size along X and Y. FreeCAD's importer needs the GUI: run
it as `DISPLAY=:N freecad freecad_import.py` under Xvfb (QTWEBENGINE_DISABLE_SANDBOX=1 as root).
"""

import json
import os
import sys
import traceback

import FreeCAD

sys.path.append("/usr/share/freecad/Mod/Idf")

result = {}
try:
    import Idf

    Idf.open(os.environ["IDF_BOARD"])
    document = FreeCAD.ActiveDocument
    board = document.getObject("Board_outline")
    if board is not None:
        box = board.Shape.BoundBox
        result["board"] = {"valid": board.Shape.isValid(), "solids": len(board.Shape.Solids),
                           "volume": board.Shape.Volume, "zmin": box.ZMin, "zmax": box.ZMax}
    parts = {}
    for item in document.Objects:
        if item.TypeId == "Part::Feature" and item.Name != "Board_outline":
            box = item.Shape.BoundBox
            parts[item.Label] = {"zmin": box.ZMin, "zmax": box.ZMax, "zlength": box.ZLength,
                                 "xlength": box.XLength, "ylength": box.YLength}
    result["parts"] = parts
except Exception:  # the check reports it; FreeCAD must still end
    result["error"] = traceback.format_exc()
with open(os.environ["IDF_RESULT"], "w") as out:
    json.dump(result, out, indent=1, sort_keys=True)
os._exit(0)
