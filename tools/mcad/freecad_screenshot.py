"""A FreeCAD macro: imports the IDF pair named by $IDF_BOARD with FreeCAD's IDF importer and saves
an isometric picture of what it built to $IDF_PICTURE (PNG, 1200 x 800), for the documentation.
Run under a display as tools/mcad/freecad_import.py is."""

import os
import sys

import FreeCAD
import FreeCADGui

sys.path.append("/usr/share/freecad/Mod/Idf")
try:
    import Idf

    Idf.open(os.environ["IDF_BOARD"])
    # The importer shows parts as wire frames: solid parts read better in a picture.
    for item in FreeCAD.ActiveDocument.Objects:
        if item.TypeId == "Part::Feature" and item.Name != "Board_outline" and item.ViewObject:
            item.ViewObject.DisplayMode = "Flat Lines"
            item.ViewObject.ShapeColor = (0.55, 0.58, 0.62)
    FreeCADGui.updateGui()
    view = FreeCADGui.ActiveDocument.ActiveView
    view.viewIsometric()
    view.fitAll()
    FreeCADGui.updateGui()
    view.saveImage(os.environ["IDF_PICTURE"], 1200, 800, "White")
finally:
    os._exit(0)
