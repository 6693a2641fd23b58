#include "standin/kicad/kicad_board_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "base/plain_ascii_name.h"
#include "standin/design_loader.h"
#include "standin/kicad/body_outline.h"
#include "standin/kicad/footprint_heights.h"
#include "standin/kicad/height_text.h"
#include "standin/kicad/kicad_geometry.h"
#include "standin/kicad/kicad_shape.h"
#include "standin/kicad/sexpr_reader.h"

namespace corvane {
namespace {

constexpr std::string_view kOutlineLayer = "Edge.Cuts";
constexpr std::string_view kTopSilkLayer = "F.SilkS";
constexpr std::string_view kBottomSilkLayer = "B.SilkS";
constexpr std::string_view kAttributeLayerName = "MFGATTR";
constexpr std::string_view kThicknessAttribute = "BOARD THICKNESS";
constexpr std::int64_t kDefaultThicknessNanometres = 1600000;  // KiCad's own default
// The attribute that keeps a footprint marked "do not populate" out of placement and library.
constexpr std::string_view kNotPopulatedAttribute = "NONPLACE";
constexpr std::string_view kNotPopulatedValue = "do not populate";
// The reference designator of a footprint whose reference is empty.
constexpr std::string_view kNoReference = "NOREFDES";
// The field that carries a height to the conversion, and the one that boards use for it.
constexpr std::string_view kComponentHeightField = "COMPONENTHEIGHT";
constexpr std::string_view kHeightField = "HEIGHT";

// Pad style type codes, passed on as the editor's style type.
constexpr std::int32_t kStyleTypeSurface = 0;
constexpr std::int32_t kStyleTypePlated = 1;
constexpr std::int32_t kStyleTypeNonPlated = 2;
// The shape code of a pad that is only a hole.
constexpr std::int32_t kShapeHoleOnly = 10;

// The editor's name of a KiCad layer.
std::string DbxLayerName(std::string_view kicadName) {
    if (kicadName == kOutlineLayer) return "BOARD";
    if (kicadName == kTopSilkLayer) return "TOP SILK";
    if (kicadName == kBottomSilkLayer) return "BOT SILK";
    return std::string(kicadName);
}

// What a footprint's drawing on a layer is to its outline. The silk screen always draws it; the
// others stand in, in this order, for a footprint whose silk screen and pads cover no area.
enum class DrawingRole : std::uint8_t { Silk, Fabrication, Courtyard, Other };

DrawingRole RoleOfLayer(std::string_view kicadName) {
    if (kicadName == kTopSilkLayer || kicadName == kBottomSilkLayer) return DrawingRole::Silk;
    if (kicadName == "F.Fab" || kicadName == "B.Fab") return DrawingRole::Fabrication;
    if (kicadName == "F.CrtYd" || kicadName == "B.CrtYd") return DrawingRole::Courtyard;
    return DrawingRole::Other;
}

enum class PadKind : std::uint8_t { ThroughHole, NonPlated, Surface, Connector };

// What makes pad styles distinct: kind, fiducial or not, and the drill (0 without a hole).
using PadStyleKey = std::tuple<PadKind, bool, std::int64_t, std::int64_t>;

std::string MillimetresText(std::int64_t nanometres) { return FormatCellNumber(static_cast<double>(nanometres) / 1e6); }

std::string PadStyleName(const PadStyleKey& key) {
    const auto& [kind, fiducial, drillX, drillY] = key;
    std::string name = fiducial ? "P:FIDUCIAL " : "P:";
    switch (kind) {
        case PadKind::ThroughHole:
            name += "PTH";
            break;
        case PadKind::NonPlated:
            name += "NPTH";
            break;
        case PadKind::Surface:
            name += "SMD";
            break;
        case PadKind::Connector:
            name += "CONNECT";
            break;
    }
    if (kind == PadKind::ThroughHole || kind == PadKind::NonPlated) {
        name += " D" + MillimetresText(drillX);
        if (drillY != drillX) name += "X" + MillimetresText(drillY);
    }
    return name;
}

// A pad number that is a whole number, else 0.
std::int32_t PinNumber(std::string_view number) {
    std::int32_t value = 0;
    const char* end = number.data() + number.size();
    if (number.empty() || number.front() < '0' || number.front() > '9') return 0;
    const auto [stop, error] = std::from_chars(number.data(), end, value);
    return error == std::errc() && stop == end ? value : 0;
}

// A pad as its footprint holds it, in the footprint's own coordinates.
struct FootprintPad {
    DesignPad pad;
    bool fiducial = false;
    KicadPoint at;
    std::optional<KicadPoint> size;  // width and height, before the pad is turned
    double degrees = 0;              // the pad's own turn within the footprint
};

// A drawing of a footprint on a layer that the editor may answer as silk screen.
struct FootprintDrawing {
    const SexprNode* node = nullptr;
    ShapeKind kind = ShapeKind::Line;
    DrawingRole role = DrawingRole::Other;
};

// Where a footprint stands, and the box of its drawing as the reader gathered it: what its
// outline needs once the models have been measured.
struct FootprintFrame {
    KicadPlacement placement;
    bool bottom = false;
    std::optional<std::pair<KicadPoint, KicadPoint>> drawingBox;  // its own coordinates
};

class BoardReader {
public:
    BoardReader(const SexprDocument& document, std::string_view name, const KicadHeightOptions& heights)
        : m_document(document), m_heightOptions(heights) {
        m_design.sourceName.assign(name);
        m_design.designFile.assign(name);
    }

    Design read(const SexprNode& root);

private:
    [[noreturn]] void fail(const SexprNode& at, std::string_view what) const {
        throw DesignError(m_document.message(at, what));
    }

    // The list's element at `index`, which must be there; `form` shows the list's form in
    // messages, e.g. "(at x y [angle])".
    const SexprNode& element(const SexprNode& list, std::size_t index, std::string_view form) const {
        if (index >= list.items().size()) fail(list, std::string(form) + ": too few elements");
        return list.items()[index];
    }
    std::string_view atom(const SexprNode& list, std::size_t index, std::string_view form) const {
        const SexprNode& node = element(list, index, form);
        if (!node.isAtom()) fail(node, std::string(form) + ": expected a symbol or a quoted text, found a list");
        return node.atom();
    }
    double number(const SexprNode& list, std::size_t index, std::string_view form) const {
        const SexprNode& node = element(list, index, form);
        const std::optional<double> value =
            node.kind() == SexprNode::Kind::Symbol ? ParseKicadNumber(node.atom()) : std::nullopt;
        if (!value) fail(node, std::string(form) + ": expected a number, found " + found(node));
        return *value;
    }
    std::int64_t length(const SexprNode& list, std::size_t index, std::string_view form) const {
        const SexprNode& node = element(list, index, form);
        const std::optional<std::int64_t> value =
            node.kind() == SexprNode::Kind::Symbol ? ParseKicadLength(node.atom()) : std::nullopt;
        if (!value && node.kind() == SexprNode::Kind::Symbol && ParseKicadNumber(node.atom())) {
            fail(node, std::string(form) + ": the length " + std::string(node.atom()) +
                           " is out of range (at most 2147.483647 millimetres either way)");
        }
        if (!value) fail(node, std::string(form) + ": expected a length in millimetres, found " + found(node));
        return *value;
    }
    // The point of a list such as (at x y) or (start x y).
    KicadPoint point(const SexprNode& list) const {
        const std::string form = "(" + std::string(list.head()) + " x y)";
        return {length(list, 1, form), length(list, 2, form)};
    }
    const SexprNode& required(const SexprNode& list, std::string_view head, std::string_view form) const {
        const SexprNode* found = list.find(head);
        if (!found) fail(list, "(" + std::string(list.head()) + " ...) has no " + std::string(form));
        return *found;
    }
    static std::string found(const SexprNode& node) {
        if (node.isList()) return "a list";
        return node.kind() == SexprNode::Kind::Text ? "\"" + std::string(node.atom()) + "\"" : std::string(node.atom());
    }
    DesignPoint dbxPoint(KicadPoint point, const SexprNode& at) const {
        const std::optional<DesignPoint> p = ToDbxPoint(point);
        if (!p) fail(at, "a point outside the editor's 32-bit range");
        return *p;
    }
    void checkInRange(bool inRange, const SexprNode& at) const {
        if (!inRange) fail(at, "a point outside the editor's 32-bit range");
    }

    void readVersion(const SexprNode& root);
    void readLayers(const SexprNode& layers);
    std::int32_t layerId(std::string_view kicadName);
    void readGeneral(const SexprNode& general);
    void readSetup(const SexprNode& setup);
    // The KiCad layer of a graphic item, or "" when it names none.
    std::string_view layerOf(const SexprNode& item) const;
    Shape readShape(const SexprNode& item, ShapeKind kind) const;
    std::vector<PathElement> readPath(const SexprNode& item) const;
    void readFootprint(const SexprNode& footprint);
    void readModel(const SexprNode& model, FootprintHeightInput& heights) const;
    void readXyz(const SexprNode& list, double (&xyz)[3], double factor) const;
    // The text in plain ASCII; each distinct change noted once.
    std::string plainName(std::string_view text);
    // Every footprint's height from its sources; a COMPONENTHEIGHT attribute for those whose
    // height was not already in one.
    void chooseHeights();
    // The outline of every footprint whose models give one answered in place of its drawing;
    // the others' outlines recorded from their drawings.
    void useModelOutlines();
    FootprintPad readPad(const SexprNode& pad, double footprintDegrees);
    void addStandInOutline(const std::vector<FootprintDrawing>& drawings, const std::vector<FootprintPad>& pads,
                           OutlineSpan& span, const KicadPlacement& placement, std::int32_t silkLayer,
                           const SexprNode& footprint);
    std::int32_t padStyle(const PadStyleKey& key);
    std::string uniqueRefDes(std::string refDes);
    void nameTypes();
    void finish();

    const SexprDocument& m_document;
    const KicadHeightOptions& m_heightOptions;
    Design m_design;
    std::vector<FootprintHeightInput> m_heightInputs;  // per component
    std::vector<FootprintFrame> m_frames;              // per component
    std::set<std::string, std::less<>> m_namesChanged;
    std::map<std::string, std::int32_t, std::less<>> m_layerIds;  // KiCad layer name -> layer id
    std::map<PadStyleKey, std::int32_t> m_padStyles;
    std::unordered_set<std::string> m_refDes;
    std::unordered_map<std::string, int> m_nextSuffix;  // a repeated reference -> its next suffix
    std::int64_t m_thicknessNanometres = kDefaultThicknessNanometres;
    bool m_hasOutline = false;  // an item on Edge.Cuts was read
};

Design BoardReader::read(const SexprNode& root) {
    if (root.head() != "kicad_pcb") {
        fail(root, "not a KiCad board: expected (kicad_pcb ...), found (" + std::string(root.head()) + " ...)");
    }
    readVersion(root);
    readLayers(required(root, "layers", "(layers ...)"));
    for (const SexprNode& item : root.items()) {
        const std::string_view head = item.head();
        if (head == "general") {
            readGeneral(item);
        } else if (head == "setup") {
            readSetup(item);
        } else if (head == "footprint" || head == "module") {
            readFootprint(item);
        } else if (const std::optional<ShapeKind> kind = ShapeKindOf(head)) {
            // Of the board's own drawings only the outline is read.
            if (layerOf(item) == kOutlineLayer) {
                m_hasOutline = true;
                checkInRange(AddShapeItems(readShape(item, *kind), KicadPlacement{}, layerId(kOutlineLayer),
                                           PolygonForm::Lines, m_design, m_design.items),
                             item);
            }
        }
    }
    chooseHeights();
    nameTypes();
    finish();
    if (!m_hasOutline) {
        m_design.notices.push_back(m_design.sourceName +
                                   ": the board has no outline on Edge.Cuts; the board file gets none");
    }
    return std::move(m_design);
}

void BoardReader::readVersion(const SexprNode& root) {
    const SexprNode& version = required(root, "version", "(version N)");
    const SexprNode& value = element(version, 1, "(version N)");
    std::int64_t number = 0;
    const std::string_view text = value.atom();
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (!value.isAtom() || error != std::errc() || stop != text.data() + text.size()) {
        fail(value, "(version N): expected a whole number, found " + found(value));
    }
    if (number < kOldestKicadBoardVersion) {
        fail(value, "unsupported file version " + std::string(text) + ": boards from KiCad 5 on (version " +
                        std::to_string(kOldestKicadBoardVersion) +
                        " and later) are read; open and save the board in a newer KiCad");
    }
}

void BoardReader::readLayers(const SexprNode& layers) {
    constexpr std::string_view kForm = "(layers (number name type) ...)";
    for (std::size_t i = 1; i < layers.items().size(); ++i) {
        const SexprNode& entry = layers.items()[i];
        if (!entry.isList()) fail(entry, std::string(kForm) + ": expected a list, found " + found(entry));
        number(entry, 0, kForm);
        const std::string_view name = atom(entry, 1, kForm);
        if (m_layerIds.count(name)) fail(entry.items()[1], "the layer \"" + std::string(name) + "\" is listed twice");
        layerId(name);
    }
}

std::int32_t BoardReader::layerId(std::string_view kicadName) {
    if (const auto it = m_layerIds.find(kicadName); it != m_layerIds.end()) return it->second;
    const auto id = static_cast<std::int32_t>(m_design.layers.size() + 1);
    m_design.layers.push_back({id, DbxLayerName(kicadName)});
    m_layerIds.emplace(std::string(kicadName), id);
    return id;
}

void BoardReader::readGeneral(const SexprNode& general) {
    if (const SexprNode* thickness = general.find("thickness")) {
        m_thicknessNanometres = length(*thickness, 1, "(thickness mm)");
        if (m_thicknessNanometres <= 0) fail(thickness->items()[1], "(thickness mm): expected a positive thickness");
    }
}

void BoardReader::readSetup(const SexprNode& setup) {
    // The drill and place file origin is the design's relative origin.
    if (const SexprNode* origin = setup.find("aux_axis_origin")) {
        m_design.relativeOrigin = dbxPoint(point(*origin), *origin);
    }
}

std::string_view BoardReader::layerOf(const SexprNode& item) const {
    const SexprNode* layer = item.find("layer");
    if (!layer) return {};
    return atom(*layer, 1, "(layer name)");
}

std::vector<PathElement> BoardReader::readPath(const SexprNode& item) const {
    const SexprNode& pts = required(item, "pts", "(pts (xy x y) ...)");
    std::vector<PathElement> path;
    path.reserve(pts.items().size());
    for (std::size_t i = 1; i < pts.items().size(); ++i) {
        const SexprNode& entry = pts.items()[i];
        PathElement element;
        if (entry.head() == "xy") {
            element.point = point(entry);
        } else if (entry.head() == "arc") {
            element.isArc = true;
            element.point = point(required(entry, "start", "(start x y)"));
            element.mid = point(required(entry, "mid", "(mid x y)"));
            element.end = point(required(entry, "end", "(end x y)"));
        } else {
            fail(entry, "(pts ...): expected (xy x y) or (arc ...), found " +
                            (entry.isList() ? "(" + std::string(entry.head()) + " ...)" : found(entry)));
        }
        path.push_back(element);
    }
    return path;
}

Shape BoardReader::readShape(const SexprNode& item, ShapeKind kind) const {
    Shape shape;
    shape.kind = kind;
    const auto take = [&](std::string_view head) {
        shape.points.push_back(point(required(item, head, "(" + std::string(head) + " x y)")));
    };
    switch (kind) {
        case ShapeKind::Line:
        case ShapeKind::Rect:
            take("start");
            take("end");
            break;
        case ShapeKind::Arc:
            if (item.find("mid")) {
                take("start");
                take("mid");
                take("end");
            } else {
                // The older form: (start centre) (end first point) (angle sweep), the sweep in
                // degrees, clockwise on the screen when positive.
                const KicadPoint center = point(required(item, "start", "(start x y)"));
                const KicadPoint first = point(required(item, "end", "(end x y)"));
                const double sweep =
                    number(required(item, "angle", "(mid x y) or (angle degrees)"), 1, "(angle degrees)");
                const auto around = [&](double degrees) {
                    const KicadPoint turned = RotateKicadPoint({first.x - center.x, first.y - center.y}, degrees);
                    return KicadPoint{center.x + turned.x, center.y + turned.y};
                };
                if (std::fabs(sweep) >= 360) {
                    shape.kind = ShapeKind::Circle;
                    shape.points = {center, first};
                } else {
                    shape.points = {first, around(-sweep / 2), around(-sweep)};
                }
            }
            break;
        case ShapeKind::Circle:
            take("center");
            take("end");
            break;
        case ShapeKind::Poly:
            shape.path = readPath(item);
            break;
        case ShapeKind::Curve: {
            const std::vector<PathElement> path = readPath(item);
            if (path.size() != 4 || std::any_of(path.begin(), path.end(), [](const auto& e) { return e.isArc; })) {
                fail(*item.find("pts"), "(pts ...): a curve has four control points (xy x y)");
            }
            for (const PathElement& e : path) shape.points.push_back(e.point);
            break;
        }
    }
    return shape;
}

std::int32_t BoardReader::padStyle(const PadStyleKey& key) {
    if (const auto it = m_padStyles.find(key); it != m_padStyles.end()) return it->second;
    const auto& [kind, fiducial, drillX, drillY] = key;
    DesignPadStyle style;
    style.id = static_cast<std::int32_t>(m_design.padStyles.size() + 1);
    style.name = PadStyleName(key);
    style.holeDiameter = NanometresToDbx(std::min(drillX, drillY)).value_or(0);
    style.type = kind == PadKind::ThroughHole ? kStyleTypePlated
                 : kind == PadKind::NonPlated ? kStyleTypeNonPlated
                                              : kStyleTypeSurface;
    style.shapeType = kind == PadKind::NonPlated ? kShapeHoleOnly : 0;
    m_design.padStyles.push_back(style);
    m_padStyles.emplace(key, style.id);
    return style.id;
}

FootprintPad BoardReader::readPad(const SexprNode& pad, double footprintDegrees) {
    constexpr std::string_view kForm = "(pad number kind shape ...)";
    const std::string_view padNumber = atom(pad, 1, kForm);
    const SexprNode& kindNode = element(pad, 2, kForm);
    PadKind kind = PadKind::Surface;
    if (kindNode.atom() == "thru_hole") {
        kind = PadKind::ThroughHole;
    } else if (kindNode.atom() == "np_thru_hole") {
        kind = PadKind::NonPlated;
    } else if (kindNode.atom() == "smd") {
        kind = PadKind::Surface;
    } else if (kindNode.atom() == "connect") {
        kind = PadKind::Connector;
    } else {
        fail(kindNode,
             std::string(kForm) + ": expected thru_hole, np_thru_hole, smd or connect, found " + found(kindNode));
    }
    const SexprNode& at = required(pad, "at", "(at x y [angle])");

    FootprintPad out;
    out.at = point(at);
    // The file gives the pad's angle on the board; its own turn is what the footprint adds to it.
    if (at.items().size() > 3) out.degrees = number(at, 3, "(at x y [angle])") - footprintDegrees;
    std::int64_t drillX = 0;
    std::int64_t drillY = 0;
    for (const SexprNode& item : pad.items()) {
        const std::string_view head = item.head();
        if (head == "drill") {
            // (drill [oval] width [height] [(offset x y)]): the first size is the width and,
            // until a second one comes, the height.
            constexpr std::string_view kDrillForm = "(drill [oval] size [size])";
            bool haveWidth = false;
            for (std::size_t i = 1; i < item.items().size(); ++i) {
                const SexprNode& part = item.items()[i];
                if (part.isList() || part.atom() == "oval") continue;
                const std::int64_t size = length(item, i, kDrillForm);
                if (size < 0) fail(part, std::string(kDrillForm) + ": expected a size of 0 or more");
                drillY = size;
                if (!haveWidth) drillX = size;
                haveWidth = true;
            }
        } else if (head == "size") {
            out.size = point(item);
        } else if (head == "property") {
            for (const SexprNode& value : item.items()) {
                out.fiducial =
                    out.fiducial || value.atom() == "pad_prop_fiducial_glob" || value.atom() == "pad_prop_fiducial_loc";
            }
        }
    }
    const bool drilled = kind == PadKind::ThroughHole || kind == PadKind::NonPlated;
    out.pad.styleId = padStyle({kind, out.fiducial, drilled ? drillX : 0, drilled ? drillY : 0});
    out.pad.pinNumber = PinNumber(padNumber);
    return out;
}

// A footprint whose silk screen and pads cover no area (a mounting hole drawn only on its
// courtyard, a logo on the solder mask, pads in a row) would give the library an outline of no
// area. The first of its fabrication drawing, its courtyard, the outlines of its pads and its
// drawings on any other layer that makes one is then answered on its silk-screen layer too.
void BoardReader::addStandInOutline(const std::vector<FootprintDrawing>& drawings,
                                    const std::vector<FootprintPad>& pads, OutlineSpan& span,
                                    const KicadPlacement& placement, std::int32_t silkLayer,
                                    const SexprNode& footprint) {
    const auto addDrawings = [&](DrawingRole role) {
        for (const FootprintDrawing& drawing : drawings) {
            if (drawing.role != role) continue;
            const Shape shape = readShape(*drawing.node, drawing.kind);
            span.addShape(shape);
            checkInRange(
                AddShapeItems(shape, placement, silkLayer, PolygonForm::Polygon, m_design, m_design.componentItems),
                *drawing.node);
        }
    };
    addDrawings(DrawingRole::Fabrication);
    if (span.spansArea()) return;
    addDrawings(DrawingRole::Courtyard);
    if (span.spansArea()) return;
    for (const FootprintPad& pad : pads) {
        if (!pad.size) continue;
        const KicadPoint half{pad.size->x / 2, pad.size->y / 2};
        std::vector<KicadPoint> corners;
        for (const KicadPoint corner : {KicadPoint{-half.x, -half.y}, KicadPoint{half.x, -half.y},
                                        KicadPoint{half.x, half.y}, KicadPoint{-half.x, half.y}}) {
            const KicadPoint turned = RotateKicadPoint(corner, pad.degrees);
            corners.push_back({pad.at.x + turned.x, pad.at.y + turned.y});
            span.addPoint(corners.back());
        }
        checkInRange(AddOutlineItems(corners, placement, silkLayer, m_design.componentItems), footprint);
    }
    if (span.spansArea()) return;
    addDrawings(DrawingRole::Other);
}

// A reference designator that no earlier footprint has: an empty one becomes NOREFDES, and a
// repeated one gets "-2", "-3" ... (the first free one), shortening it where the suffix would
// not fit in the field.
std::string BoardReader::uniqueRefDes(std::string refDes) {
    if (refDes.empty()) refDes = kNoReference;
    std::string candidate(RefDesKey(refDes));
    if (m_refDes.count(candidate)) {
        int& n = m_nextSuffix.try_emplace(candidate, 2).first->second;
        do {
            const std::string suffix = "-" + std::to_string(n++);
            candidate = std::string(WholeCharacterPrefix(refDes, kRefDesKeyWidth - suffix.size())) + suffix;
        } while (m_refDes.count(candidate));
    }
    m_refDes.insert(candidate);
    return candidate;
}

void BoardReader::readFootprint(const SexprNode& footprint) {
    const std::string form = "(" + std::string(footprint.head()) + " name (layer side) (at x y [angle]) ...)";
    const std::string_view libraryName = atom(footprint, 1, form);
    const SexprNode& layer = required(footprint, "layer", "(layer side)");
    const std::string_view side = atom(layer, 1, "(layer side)");
    if (side != "F.Cu" && side != "B.Cu") fail(layer.items()[1], "(layer side): expected \"F.Cu\" or \"B.Cu\"");
    const bool bottom = side == "B.Cu";
    const SexprNode& at = required(footprint, "at", "(at x y [angle])");
    KicadPlacement placement;
    placement.origin = point(at);
    if (at.items().size() > 3) placement.degrees = number(at, 3, "(at x y [angle])");

    DesignComponent component;
    const std::size_t colon = libraryName.find(':');
    component.patternName = plainName(colon == std::string::npos ? libraryName : libraryName.substr(colon + 1));
    FootprintHeightInput heights;
    heights.footprint = libraryName;
    component.origin = dbxPoint(placement.origin, at);
    // Turning a point back by this rotation after mirroring its X gives the footprint's own
    // frame: a bottom footprint's own coordinates are already mirrored in Y, and the two
    // mirrorings together are a half turn.
    component.rotationTenths = DegreesToTenths(bottom ? 180.0 - placement.degrees : placement.degrees);
    component.isFlipped = bottom ? 1 : 0;

    std::string reference;
    bool notPopulated = false;
    std::vector<FootprintPad> pads;
    std::vector<FootprintDrawing> standIns;
    OutlineSpan span;
    component.attributes.begin = static_cast<std::uint32_t>(m_design.attributes.size());
    component.items.begin = static_cast<std::uint32_t>(m_design.componentItems.size());
    for (const SexprNode& item : footprint.items()) {
        const std::string_view head = item.head();
        if (head == "fp_text") {
            constexpr std::string_view kTextForm = "(fp_text kind text ...)";
            const std::string_view kind = atom(item, 1, kTextForm);
            if (kind == "reference") reference = atom(item, 2, kTextForm);
            if (kind == "value") component.compType = atom(item, 2, kTextForm);
        } else if (head == "property") {
            constexpr std::string_view kPropertyForm = "(property name value)";
            const std::string_view name = atom(item, 1, kPropertyForm);
            DesignAttribute attribute{AttributeNameNumber(m_design, name), std::string(atom(item, 2, kPropertyForm))};
            if (name == "Reference") reference = attribute.value;
            if (name == "Value") component.compType = attribute.value;
            if (EqualsUpperAscii(name, kComponentHeightField)) heights.componentHeight = attribute.value;
            if (EqualsUpperAscii(name, kHeightField)) {
                heights.heightField = attribute.value;
                heights.heightFieldName = name;
            }
            m_design.attributes.push_back(std::move(attribute));
        } else if (head == "model") {
            readModel(item, heights);
        } else if (head == "attr") {
            for (const SexprNode& flag : item.items()) notPopulated = notPopulated || flag.atom() == "dnp";
        } else if (head == "pad") {
            pads.push_back(readPad(item, placement.degrees));
            if (!pads.back().fiducial) span.addPoint(pads.back().at);
        } else if (const std::optional<ShapeKind> kind = ShapeKindOf(head)) {
            const std::string_view layerName = layerOf(item);
            if (layerName.empty()) continue;
            if (layerName == kOutlineLayer) {
                m_hasOutline = true;
                checkInRange(AddShapeItems(readShape(item, *kind), placement, layerId(kOutlineLayer),
                                           PolygonForm::Lines, m_design, m_design.items),
                             item);
            } else if (const DrawingRole role = RoleOfLayer(layerName); role == DrawingRole::Silk) {
                const Shape shape = readShape(item, *kind);
                span.addShape(shape);
                checkInRange(AddShapeItems(shape, placement, layerId(layerName), PolygonForm::Polygon, m_design,
                                           m_design.componentItems),
                             item);
            } else {
                standIns.push_back({&item, *kind, role});
            }
        }
    }
    if (!span.spansArea()) {
        addStandInOutline(standIns, pads, span, placement, layerId(bottom ? kBottomSilkLayer : kTopSilkLayer),
                          footprint);
    }
    if (notPopulated) {
        m_design.attributes.push_back(
            {AttributeNameNumber(m_design, kNotPopulatedAttribute), std::string(kNotPopulatedValue)});
    }
    component.pads.begin = static_cast<std::uint32_t>(m_design.pads.size());
    for (const FootprintPad& pad : pads) {
        m_design.pads.push_back(pad.pad);
        m_design.pads.back().at = dbxPoint(placement.place(pad.at), footprint);
    }
    component.attributes.count = static_cast<std::uint32_t>(m_design.attributes.size()) - component.attributes.begin;
    component.pads.count = static_cast<std::uint32_t>(m_design.pads.size()) - component.pads.begin;
    component.items.count = static_cast<std::uint32_t>(m_design.componentItems.size()) - component.items.begin;
    heights.value = component.compType;
    m_frames.push_back({placement, bottom, span.box()});
    component.compType = plainName(component.compType);
    component.refDes = uniqueRefDes(plainName(reference));
    m_design.components.push_back(std::move(component));
    m_heightInputs.push_back(std::move(heights));
}

// (model path [hide] [(hide yes)] [(opacity x)] (offset (xyz x y z)) (scale (xyz x y z))
// (rotate (xyz x y z))): KiCad 5 writes (at (xyz x y z)) in inches for the offset.
void BoardReader::readModel(const SexprNode& model, FootprintHeightInput& heights) const {
    constexpr std::string_view kForm = "(model path ...)";
    ModelRequest request;
    request.path = atom(model, 1, kForm);
    ++heights.modelsNamed;
    bool hidden = false;
    bool haveOffset = false;
    for (std::size_t i = 2; i < model.items().size(); ++i) {
        const SexprNode& item = model.items()[i];
        const std::string_view head = item.head();
        if (item.isAtom()) {
            hidden = hidden || item.atom() == "hide";
        } else if (head == "hide") {
            hidden = hidden || atom(item, 1, "(hide yes|no)") == "yes";
        } else if (head == "opacity") {
            hidden = hidden || number(item, 1, "(opacity x)") <= 0;
        } else if (head == "offset") {
            readXyz(item, request.placement.offsetMm, 1);
            haveOffset = true;
        } else if (head == "at" && !haveOffset) {
            readXyz(item, request.placement.offsetMm, kMillimetresPerInch);
        } else if (head == "scale") {
            readXyz(item, request.placement.scale, 1);
        } else if (head == "rotate") {
            readXyz(item, request.placement.rotateDegrees, 1);
        }
    }
    if (!hidden) heights.shownModels.push_back(std::move(request));
}

void BoardReader::readXyz(const SexprNode& list, double (&xyz)[3], double factor) const {
    constexpr std::string_view kForm = "(xyz x y z)";
    const SexprNode& values = required(list, "xyz", kForm);
    for (std::size_t axis = 0; axis < 3; ++axis) xyz[axis] = number(values, axis + 1, kForm) * factor;
}

std::string BoardReader::plainName(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(text);
    }
    std::string plain = PlainAsciiName(text);
    if (m_namesChanged.insert(std::string(text)).second) {
        m_design.notices.push_back(m_design.sourceName + ": \"" + std::string(text) + "\" is written as \"" + plain +
                                   "\" (names in the files are plain ASCII)");
    }
    return plain;
}

void BoardReader::chooseHeights() {
    std::error_code error;
    const std::filesystem::path board = std::filesystem::absolute(m_design.sourceName, error);
    const std::string folder = error ? std::string(".") : board.parent_path().lexically_normal().string();
    m_design.componentHeights =
        ChooseFootprintHeights(m_heightInputs, m_heightOptions, m_design.sourceName, folder, m_design.notices);
    useModelOutlines();
    m_design.heightSummary = m_design.sourceName + ": " + HeightSummaryLine(m_design.componentHeights);

    // The heights that no COMPONENTHEIGHT field gave reach the conversion as one, appended to
    // the footprint's fields. Only the components' fields are in the list yet.
    std::vector<bool> needsField(m_design.components.size());
    for (std::size_t i = 0; i < needsField.size(); ++i) {
        needsField[i] = m_design.componentHeights[i].heightMm && !m_heightInputs[i].componentHeight;
    }
    m_heightInputs = {};
    if (std::find(needsField.begin(), needsField.end(), true) == needsField.end()) return;
    const std::uint32_t name = AttributeNameNumber(m_design, kComponentHeightField);
    std::vector<DesignAttribute> attributes;
    attributes.reserve(m_design.attributes.size() + m_design.components.size());
    for (std::size_t i = 0; i < m_design.components.size(); ++i) {
        DesignComponent& component = m_design.components[i];
        const auto begin = m_design.attributes.begin() + component.attributes.begin;
        component.attributes.begin = static_cast<std::uint32_t>(attributes.size());
        std::move(begin, begin + component.attributes.count, std::back_inserter(attributes));
        const ComponentHeightRecord& record = m_design.componentHeights[i];
        if (needsField[i]) attributes.push_back({name, ComponentHeightText(*record.heightMm)});
        component.attributes.count = static_cast<std::uint32_t>(attributes.size()) - component.attributes.begin;
    }
    m_design.attributes = std::move(attributes);
}

// A footprint whose models give its outline is answered with that outline alone on its own
// side's silk-screen layer: the extent scan then finds the box (or the circle) of the bodies,
// and the pads' centres as always. A board where none does keeps its items untouched.
void BoardReader::useModelOutlines() {
    std::vector<ComponentHeightRecord>& records = m_design.componentHeights;
    const bool any = std::any_of(records.begin(), records.end(), [](const ComponentHeightRecord& record) {
        return record.outlineSource == OutlineSource::model;
    });
    std::vector<DesignItem> items;
    if (any) items.reserve(m_design.componentItems.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ComponentHeightRecord& record = records[i];
        const FootprintFrame& frame = m_frames[i];
        DesignComponent& component = m_design.components[i];
        const auto begin = static_cast<std::uint32_t>(items.size());
        if (record.outlineSource == OutlineSource::model) {
            const std::optional<BodyDrawing> drawing = DrawingOfOutline(record.outline, frame.bottom);
            const std::int32_t silkLayer = layerId(frame.bottom ? kBottomSilkLayer : kTopSilkLayer);
            if (drawing && AddBodyItems(*drawing, frame.placement, silkLayer, m_design, items)) {
                component.items = {begin, static_cast<std::uint32_t>(items.size()) - begin};
                continue;
            }
            items.resize(begin);
            record.outlineSource = OutlineSource::drawing;
            m_design.notices.push_back(m_design.sourceName + ": the 3D models of " + component.refDes +
                                       " reach beyond the editor's range; its drawing gives its outline");
        }
        record.outline = OutlineOfDrawing(frame.drawingBox, frame.bottom);
        if (!any) continue;
        const auto from = m_design.componentItems.begin() + component.items.begin;
        items.insert(items.end(), from, from + component.items.count);
        component.items.begin = begin;
    }
    if (any) m_design.componentItems = std::move(items);
    m_frames = {};
}

// The library knows a footprint by its type and height, so footprints of different names that
// share a value get types of their own: the value, "_" and the footprint's name. A footprint
// without a value takes its footprint's name as its type.
void BoardReader::nameTypes() {
    std::map<std::string_view, std::set<std::string_view>> patternsOfValue;
    for (const DesignComponent& c : m_design.components) patternsOfValue[c.compType].insert(c.patternName);
    std::vector<std::string> types;
    types.reserve(m_design.components.size());
    for (const DesignComponent& c : m_design.components) {
        if (c.compType.empty()) {
            types.push_back(c.patternName);
        } else if (patternsOfValue[c.compType].size() > 1) {
            types.push_back(c.compType + "_" + c.patternName);
        } else {
            types.push_back(c.compType);
        }
    }
    for (std::size_t i = 0; i < types.size(); ++i) m_design.components[i].compType = std::move(types[i]);
}

void BoardReader::finish() {
    // The board thickness, as the attribute that the editor keeps on its layer "MFGATTR".
    DesignItem thickness;
    thickness.itemType = kItemAttribute;
    thickness.layerId = layerId(kAttributeLayerName);
    thickness.data = AttributeRef{static_cast<std::uint32_t>(m_design.attributes.size())};
    m_design.attributes.push_back(
        {AttributeNameNumber(m_design, kThicknessAttribute), MillimetresText(m_thicknessNanometres) + "mm"});
    m_design.items.push_back(thickness);

    for (std::uint32_t i = 0; i < m_design.layers.size(); ++i) {
        const DesignLayer& layer = m_design.layers[i];
        m_design.layerById.emplace(layer.id, i);
        if (!m_design.layerByName.emplace(layer.name, i).second) {
            throw DesignError(m_design.sourceName + ": two layers are both called \"" + layer.name + "\"");
        }
    }
    for (std::uint32_t i = 0; i < m_design.padStyles.size(); ++i) {
        m_design.padStyleById.emplace(m_design.padStyles[i].id, i);
    }
    for (std::uint32_t i = 0; i < m_design.components.size(); ++i) {
        m_design.componentByRefDes.add(i, m_design.components);
    }
    IndexLayerItems(m_design);
}

}  // namespace

Design ParseKicadBoard(std::string_view text, std::string_view name) {
    return ParseKicadBoard(text, name, KicadHeightOptions{});
}

Design ParseKicadBoard(std::string_view text, std::string_view name, const KicadHeightOptions& heights) {
    // The lists of the board that the mapping never reads: tracks, vias, zones and their fills,
    // nets, groups, dimensions, texts, images. They are checked as strictly as the rest, but
    // kept nowhere, which keeps the memory for a board with large copper fills small.
    static constexpr std::string_view kUnread[] = {"segment",   "arc",   "via",        "zone",    "net",
                                                   "net_class", "group", "dimension",  "gr_text", "gr_text_box",
                                                   "target",    "image", "title_block"};
    const SexprDocument document = ReadSexpr(text, name, kUnread);
    return BoardReader(document, name, heights).read(document.root());
}

}  // namespace corvane
