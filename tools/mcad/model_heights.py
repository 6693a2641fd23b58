"""The height of each part of a KiCad board from its 3D models, measured the way mechanical CAD
measures it: KiCad's own reading of the board (the pcbnew module) gives each footprint's shown
models with their offset, rotation and scale; OpenCASCADE (through FreeCAD's Part module) reads
each model's STEP shape, places it as KiCad's 3D viewer does and gives the top of its bounding
box. This is an independent check of corvane-cli's heights: nothing here shares its code.

usage: /usr/bin/python3 model_heights.py BOARD.kicad_pcb OUT.json

OUT.json: {"REF": {"heightMm": H or null, "source": "model" | "inside" | "no model" |
"not found" | "vrml only", "model": path, "body": [left, right, front, back] or null,
"pads": [[x, y], ...]}} for every footprint. The body is the box, seen from above, of the models
that stand above the board, in the footprint's own frame as if it were on the top side
(millimetres, Y up on the screen, as KiCad's 3D view shows it); the pads are the centres of the
footprint's pads other than fiducials in the same frame. A VRML model is measured through
its STEP twin (KiCad's library ships both with the same shape); one without a twin is "vrml only".
"""

import json
import math
import os
import re
import sys

sys.path.append("/usr/lib/freecad-python3/lib")
import FreeCAD  # noqa: E402
import Part  # noqa: E402
import pcbnew  # noqa: E402

DEFAULT_LIBRARY = "/usr/share/kicad/3dmodels"
STEP_EXTENSIONS = (".step", ".stp")


def expand(path, board_folder):
    """${VAR} and $(VAR) from the environment, then KiCad's defaults; relative to the board, or
    to KiCad's library when the board's folder lacks the model."""
    defaults = {"KIPRJMOD": board_folder}
    for name in ("KICAD6_3DMODEL_DIR", "KICAD7_3DMODEL_DIR", "KICAD8_3DMODEL_DIR", "KICAD9_3DMODEL_DIR",
                 "KISYS3DMOD"):
        defaults[name] = DEFAULT_LIBRARY

    def value(match):
        name = match.group(1) or match.group(2)
        return os.environ.get(name, defaults.get(name, match.group(0)))

    path = re.sub(r"\$\{([^}]*)\}|\$\(([^)]*)\)", value, path)
    if os.path.isabs(path):
        return path
    # KiCad looks a relative path up in its own library when the board's folder lacks it.
    beside = os.path.join(board_folder, path)
    in_library = os.path.join(DEFAULT_LIBRARY, path)
    if not has_model(beside) and has_model(in_library):
        return in_library
    return beside


def has_model(path):
    """Whether the model file or its twin of the other format is there."""
    stem = os.path.splitext(path)[0]
    return any(os.path.isfile(candidate) for candidate in (path, stem + ".wrl") + tuple(stem + e for e in STEP_EXTENSIONS))


def step_twin(path):
    """The STEP file of the model: the file itself, or the one beside it of the same name."""
    stem, extension = os.path.splitext(path)
    if extension.lower() in STEP_EXTENSIONS and os.path.isfile(path):
        return path
    for other in STEP_EXTENSIONS:
        if os.path.isfile(stem + other):
            return stem + other
    return None


def rotation(axis, degrees):
    matrix = FreeCAD.Matrix()
    radians = math.radians(degrees)
    {"x": matrix.rotateX, "y": matrix.rotateY, "z": matrix.rotateZ}[axis](radians)
    return matrix


def placement_matrix(model):
    """T(offset) * Rz(-rz) * Ry(-ry) * Rx(-rx) * S(scale), as KiCad's 3D viewer places a model."""
    scale = FreeCAD.Matrix()
    scale.scale(model.m_Scale.x, model.m_Scale.y, model.m_Scale.z)
    matrix = rotation("x", -model.m_Rotation.x).multiply(scale)
    matrix = rotation("y", -model.m_Rotation.y).multiply(matrix)
    matrix = rotation("z", -model.m_Rotation.z).multiply(matrix)
    translation = FreeCAD.Matrix()
    translation.move(FreeCAD.Vector(model.m_Offset.x, model.m_Offset.y, model.m_Offset.z))
    return translation.multiply(matrix)


_shapes = {}


def placed_box(path, model):
    """The optimal bounding box of the model's exact shape, placed in the footprint's frame."""
    if path not in _shapes:
        _shapes[path] = Part.read(path)
    shape = _shapes[path].copy()
    matrix = placement_matrix(model)
    if model.m_Scale.x == model.m_Scale.y == model.m_Scale.z == 1:
        shape.transformShape(matrix)  # a placement: the shape's geometry stays exact
    else:
        shape = shape.transformGeometry(matrix)
    # The box of the geometry itself, without tolerances.
    return shape.optimalBoundingBox()


def pad_centres(footprint):
    """The centres of the pads other than fiducials, as if the footprint were on the top side:
    KiCad keeps a bottom footprint's own coordinates mirrored in Y."""
    fiducials = (pcbnew.PAD_PROP_FIDUCIAL_GLBL, pcbnew.PAD_PROP_FIDUCIAL_LOCAL)
    sign = 1 if footprint.IsFlipped() else -1
    return [[pad.GetPos0().x / 1e6, sign * pad.GetPos0().y / 1e6] for pad in footprint.Pads()
            if pad.GetProperty() not in fiducials]


def footprint_height(footprint, board_folder):
    boxes, reasons, used = [], [], []
    for model in footprint.Models():
        if not model.m_Show or model.m_Opacity == 0:
            continue
        named = expand(model.m_Filename, board_folder)
        step = step_twin(named)
        if step is None:
            stem = os.path.splitext(named)[0]
            reasons.append("vrml only" if os.path.isfile(stem + ".wrl") else "not found")
            continue
        used.append(step)
        boxes.append(placed_box(step, model))
    pads = pad_centres(footprint)
    if boxes:
        top = max(box.ZMax for box in boxes)
        standing = [box for box in boxes if box.ZMax > 0]
        body = None
        if standing:
            body = [min(b.XMin for b in standing), max(b.XMax for b in standing),
                    min(b.YMin for b in standing), max(b.YMax for b in standing)]
        return {"heightMm": top if top > 0 else None, "source": "model" if top > 0 else "inside", "model": used[0],
                "body": body, "pads": pads}
    return {"heightMm": None, "source": reasons[0] if reasons else "no model", "model": "", "body": None,
            "pads": pads}


def main():
    board_path, out_path = sys.argv[1], sys.argv[2]
    board = pcbnew.LoadBoard(board_path)
    folder = os.path.dirname(os.path.abspath(board_path))
    result = {}
    for footprint in board.GetFootprints():
        result[footprint.GetReference()] = footprint_height(footprint, folder)
    with open(out_path, "w") as out:
        json.dump(result, out, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
