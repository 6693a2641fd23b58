// The design that the stand-in editor serves: what a design description holds, in memory.
//
// Flat on purpose: every list is one vector, and a component refers to its pads, attributes
// and items as runs in the shared vectors, so a board of a million pads is a few large
// blocks rather than a million small ones. The look-ups that the DBX operations need (refDes,
// pad style id, layer id and name, the free items of a layer) are hash maps built once, by the
// loader, when the description is read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/text_cut.h"
#include "dbx/dbx_operations.h"
#include "dbx/records.h"

namespace corvane {

struct DesignPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A run of entries in one of the design's shared vectors.
struct IndexRange {
    std::uint32_t begin = 0;
    std::uint32_t count = 0;
};

struct DesignLayer {
    std::int32_t id = 0;
    std::string name;
};

struct DesignPadStyle {
    std::int32_t id = 0;
    std::string name;
    std::int32_t holeDiameter = 0;
    std::int32_t type = 0;
    std::int32_t shapeType = 0;  // the same shape is answered for every layer
};

// A pad: a component's pad, or the data of a free pad item.
struct DesignPad {
    std::int32_t styleId = 0;
    DesignPoint at;
    std::int32_t pinNumber = 0;
};

struct DesignAttribute {
    std::uint32_t name = 0;  // in Design::attributeNames
    std::string value;
};

// A polygon's id on the wire is its index in Design::polygons plus one.
struct DesignPolygon {
    std::int32_t kind = 0;
    std::int32_t cornerX1 = 0;
    std::int32_t cornerY1 = 0;
    std::int32_t cornerX2 = 0;
    std::int32_t cornerY2 = 0;
    IndexRange points;  // in Design::polygonPoints
};

struct DesignLine {
    DesignPoint start;
    DesignPoint end;
};

struct DesignArc {
    DesignPoint center;
    std::int32_t radius = 0;
    std::int32_t startAngleTenths = 0;
    std::int32_t endAngleTenths = 0;
};

struct PolygonRef {
    std::uint32_t polygon = 0;  // index in Design::polygons
};

struct AttributeRef {
    std::uint32_t attribute = 0;  // index in Design::attributes
};

// One design item: a free item, or a graphic item of a component. An item of any other type
// code carries no data (std::monostate).
struct DesignItem {
    std::int32_t itemType = 0;
    std::int32_t layerId = 0;
    std::variant<std::monostate, DesignLine, DesignArc, PolygonRef, DesignPad, AttributeRef> data;
};

struct DesignComponent {
    std::string refDes;
    std::string compType;
    std::string patternName;
    DesignPoint origin;
    std::int32_t rotationTenths = 0;
    std::int32_t isFlipped = 0;
    IndexRange pads;        // in Design::pads
    IndexRange attributes;  // in Design::attributes
    IndexRange items;       // in Design::componentItems
};

// One entry of what is selected in the editor: a component or a free item.
struct DesignSelection {
    enum class Kind : std::uint8_t { Component, Item };
    Kind kind = Kind::Component;
    std::uint32_t index = 0;  // in Design::components or Design::items
};

// Where the height of a KiCad board's footprint came from.
enum class HeightSource : std::uint8_t { field, model, table, none };

// Why a footprint's models gave no height.
enum class NoModelHeight : std::uint8_t {
    noModelNamed,   // the footprint names no 3D model
    noModelShown,   // every model it names is hidden (or fully transparent)
    modelNotFound,  // no file at the resolved path, or a variable that nothing defines
    modelUnreadable,
    modelInsideBoard,  // the models lie wholly at or below the board's surface
    modelsNotRead,     // the program reads no models
};

// Where the library outline of a KiCad board's footprint comes from: the bodies of its 3D models
// seen from above, or its own drawing (silk screen and pads).
enum class OutlineSource : std::uint8_t { drawing, model };

// A footprint's outline as a box in its own frame, in millimetres, with Y up on the screen (as
// KiCad's 3D view shows the footprint).
struct OutlineBox {
    double left = 0;
    double right = 0;
    double front = 0;  // the lowest Y
    double back = 0;   // the highest Y
    // Round seen from above: the outline is the circle about the box's centre whose diameter is
    // the box's larger side.
    bool round = false;

    double width() const { return right - left; }
    double depth() const { return back - front; }
    double diameter() const { return width() > depth() ? width() : depth(); }
};

// One footprint's height and outline and their sources, for the heights report.
struct ComponentHeightRecord {
    std::uint32_t component = 0;     // in Design::components
    std::string footprint;           // the footprint's whole name as the board gives it
    std::optional<double> heightMm;  // none: the conversion's default
    HeightSource source = HeightSource::none;
    NoModelHeight noModelHeight = NoModelHeight::noModelNamed;  // for a table's or no height
    // The field ("Height=1.8 mm"), the model file read, the table's line ("heights.csv line 4"),
    // or why there is none ("no model named", "model not found: <file>", ...).
    std::string detail;
    OutlineSource outlineSource = OutlineSource::drawing;
    // From models: the box of their bodies (round or not). From the drawing: the box of its
    // points and of the pads' centres as the board reader gathers them (never round).
    OutlineBox outline;
};

// The status that an operation answers at once, leaving its record as it was.
struct ScriptedStatus {
    DbxOperation operation = DbxOperation::TOpenDesign;
    std::uint32_t call = 0;  // 1-based, counting every call of the operation; 0: every call
    DbxStatus status = 0;
};

// Hash maps keyed by text that can be searched with a std::string_view, without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using TextIndex = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;
using IdIndex = std::unordered_map<std::int32_t, std::uint32_t>;

// The width of the refDes field: a component is found by its refDes as the field carries it,
// cut at the last whole character that fits.
inline constexpr std::size_t kRefDesKeyWidth = wire::kShortText;
inline std::string_view RefDesKey(std::string_view refDes) { return WholeCharacterPrefix(refDes, kRefDesKeyWidth); }

// The components by RefDesKey of their refDes, each key naming the first component added with
// it. An open-addressing table of component numbers, 4 bytes a slot: a key is compared with the
// component's own refDes, so the table keeps no text (a hash map of texts took 78 bytes a
// component, a tenth of a large design).
class ComponentIndex {
public:
    // The component that `key` names.
    std::optional<std::uint32_t> find(std::string_view key,
                                      const std::vector<DesignComponent>& components) const noexcept;
    // Lets the key of `components[index]` name it, unless the key names another component
    // already: then that component.
    std::optional<std::uint32_t> add(std::uint32_t index, const std::vector<DesignComponent>& components);
    std::size_t size() const { return m_count; }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    // The slot that holds `key`, or the empty slot where it would go.
    std::size_t slotOf(std::string_view key, const std::vector<DesignComponent>& components) const noexcept;
    void grow(const std::vector<DesignComponent>& components);

    std::vector<std::uint32_t> m_slots;  // a power of two, at most half of them used
    std::size_t m_count = 0;
};

struct Design {
    std::string sourceName;  // the description's name as given, for messages
    std::string designFile;  // what TGetDesignInfo reports
    // The folder that a program must work from for `designFile` to name the design: set when
    // only the file's own name fits the editor's field (see FitDesignFile).
    std::string workingFolder;
    DesignPoint relativeOrigin;

    std::vector<DesignLayer> layers;
    std::vector<DesignPadStyle> padStyles;
    std::vector<DesignItem> items;  // free items, in the order the editor returns them
    std::vector<DesignComponent> components;
    std::vector<DesignPad> pads;              // component pads, each component's as one run
    std::vector<DesignItem> componentItems;   // component items, each component's as one run
    std::vector<DesignAttribute> attributes;  // component attributes and free attribute items
    // The names of the attributes, each once: a few names recur on every component.
    std::vector<std::string> attributeNames;
    TextIndex attributeNameIndex;         // name -> index in attributeNames
    std::vector<DesignPolygon> polygons;  // free and component polygons, in file order
    std::vector<DesignPoint> polygonPoints;
    std::vector<DesignSelection> selection;
    std::vector<ScriptedStatus> statuses;

    // Look-ups, built by the loader.
    ComponentIndex componentByRefDes;  // RefDesKey(refDes) -> index in components
    TextIndex layerByName;             // name -> index in layers
    IdIndex layerById;                 // id -> index in layers
    IdIndex padStyleById;              // id -> index in padStyles
    // The free items of each layer id, in file order: a run of layerItemOrder, which holds
    // indexes in items.
    std::unordered_map<std::int32_t, IndexRange> layerItems;
    std::vector<std::uint32_t> layerItemOrder;

    // What the user should know about the design before a run, one message a line (a KiCad
    // board without an outline); LoadDesign reports them as notes.
    std::vector<std::string> notices;

    // A KiCad board's footprints: where each height came from, and the line that sums it up
    // ("<board>: heights of N footprints: ..."), which LoadDesign reports after the
    // notices. Both empty for a design description.
    std::vector<ComponentHeightRecord> componentHeights;
    std::string heightSummary;
};

// Fills layerItems and layerItemOrder from the free items: each layer gets one run of
// layerItemOrder, the runs in the order of each layer's first item, the items of a run in the
// order of Design::items.
void IndexLayerItems(Design& design);

// The number of an attribute name in design.attributeNames, the name added if it is new.
std::uint32_t AttributeNameNumber(Design& design, std::string_view name);
inline std::string_view AttributeName(const Design& design, const DesignAttribute& attribute) {
    return design.attributeNames[attribute.name];
}

// The first entry of the selection that repeats an earlier one (the same component or the same
// item), with the earlier one's index: the editor never reports one thing as selected twice.
struct RepeatedSelection {
    std::size_t first = 0;
    std::size_t repeat = 0;
};
std::optional<RepeatedSelection> FindRepeatedSelection(const std::vector<DesignSelection>& selection);

}  // namespace corvane
