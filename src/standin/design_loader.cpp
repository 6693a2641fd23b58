#include "standin/design_loader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/huge_pages.h"

namespace corvane {
namespace {

constexpr std::string_view kExpectObject = "expected an object";
constexpr std::string_view kExpectArray = "expected an array";
constexpr std::string_view kExpectText = "expected a text";
constexpr std::string_view kExpectInt32 = "expected a 32-bit integer";
constexpr std::string_view kExpectPoint = "expected [x, y] with 32-bit integers";
constexpr std::string_view kExpectCorners = "expected [x1, y1, x2, y2] with 32-bit integers";

// Where a value sits in the description. Rendered only when an error names it, so reading
// a large description builds no path texts.
class JsonPath {
public:
    static JsonPath Root() { return JsonPath(nullptr, {}, 0, false); }
    JsonPath member(std::string_view key) const { return JsonPath(this, key, 0, false); }
    JsonPath element(std::size_t index) const { return JsonPath(this, {}, index, true); }

    std::string text() const {
        if (!m_parent) return "top level";
        std::string out;
        append(out);
        return out;
    }

private:
    JsonPath(const JsonPath* parent, std::string_view key, std::size_t index, bool isElement)
        : m_parent(parent), m_key(key), m_index(index), m_isElement(isElement) {}

    void append(std::string& out) const {
        if (!m_parent) return;
        m_parent->append(out);
        if (m_isElement) {
            out += '[';
            out += std::to_string(m_index);
            out += ']';
        } else {
            if (!out.empty()) out += '.';
            out += m_key;
        }
    }

    const JsonPath* m_parent;
    std::string_view m_key;
    std::size_t m_index;
    bool m_isElement;
};

// A list inside a value of the description whose elements are read one by one as they come (a
// component's pads, attributes and items, a polygon's points), so that a component of a million
// pads never exists as JSON all at once. The reader reports the first refused element when it
// comes to the list, after whatever it checks before the list, as it would with the whole list
// in hand.
struct StreamedList {
    std::uint32_t owner = 0;             // the list's node on the tape
    std::uint32_t begin = 0;             // where its entries begin in the design's vector
    std::uint32_t count = 0;             // the entries read
    std::optional<std::string> refusal;  // the message for the first element refused
    DesignPoint low;                     // a polygon's points: the corners of the box around them
    DesignPoint high;
};

// One JSON value of the description (an element of a top-level list, or another top-level
// value) as a flat list of nodes in file order, each container followed by its contents.
// Objects keep their members in file order, so the first unknown key reported is the first one
// in the file. Only what the reader will look at is kept (see Shape below). The list and its
// text buffer are cleared and refilled for every value, so reading a description of a million
// pads allocates nothing per pad.
class JsonTape {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    struct Node {
        const char* keyData = nullptr;  // the member's key, inside an object
        union {
            const char* textData = nullptr;  // a string's text
            std::int64_t integer;
            std::uint64_t unsignedValue;
            double real;
        };
        std::uint32_t keySize = 0;
        std::uint32_t textSize = 0;
        std::uint32_t end = 0;    // the index after the node and everything kept inside it
        std::uint32_t count = 0;  // members or elements of a container, kept or not
        std::uint32_t list = 0;   // a streamed list: 1 + its index in lists()
        Kind kind = Kind::Null;
        bool boolean = false;

        std::string_view key() const { return {keyData, keySize}; }
        std::string_view text() const { return {textData, textSize}; }
    };

    void clear() {
        m_nodes.clear();
        m_lists.clear();
        for (std::string& block : m_blocks) block.clear();
        m_block = 0;
    }
    // Drops the node at `index` and everything after it, with the lists they own.
    void truncate(std::uint32_t index) {
        m_nodes.resize(index);
        while (!m_lists.empty() && m_lists.back().owner >= index) m_lists.pop_back();
    }
    const Node& node(std::uint32_t index) const { return m_nodes[index]; }
    Node& node(std::uint32_t index) { return m_nodes[index]; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_nodes.size()); }

    // Appends a node; `key` is its member name when its container is an object.
    std::uint32_t add(Kind kind, std::string_view key) {
        const auto index = static_cast<std::uint32_t>(m_nodes.size());
        Node& n = m_nodes.emplace_back();
        n.kind = kind;
        n.end = index + 1;
        n.keyData = key.data();
        n.keySize = static_cast<std::uint32_t>(key.size());
        return index;
    }

    // Makes the array at `index` a streamed list.
    StreamedList& addList(std::uint32_t index) {
        StreamedList& list = m_lists.emplace_back();
        list.owner = index;
        m_nodes[index].list = static_cast<std::uint32_t>(m_lists.size());
        return list;
    }
    StreamedList& list(std::uint32_t index) { return m_lists[m_nodes[index].list - 1]; }
    const StreamedList* list(std::uint32_t index) const {
        const std::uint32_t list = m_nodes[index].list;
        return list == 0 ? nullptr : &m_lists[list - 1];
    }

    // A copy of a text that the parser will overwrite (the description's own texts need none),
    // kept until clear() in blocks that never move.
    std::string_view keep(std::string_view text) {
        while (m_block < m_blocks.size() && m_blocks[m_block].capacity() - m_blocks[m_block].size() < text.size()) {
            ++m_block;
        }
        if (m_block == m_blocks.size()) m_blocks.emplace_back().reserve(std::max(kBlockSize, text.size()));
        std::string& block = m_blocks[m_block];
        const std::size_t at = block.size();
        block.append(text);
        return std::string_view(block).substr(at);
    }

private:
    static constexpr std::size_t kBlockSize = 4096;

    std::vector<Node> m_nodes;
    std::vector<StreamedList> m_lists;
    std::vector<std::string> m_blocks;
    std::size_t m_block = 0;  // the block that keep() fills now
};

// A value on a tape, read by the description reader.
class JsonValue {
public:
    using Kind = JsonTape::Kind;

    JsonValue(const JsonTape& tape, std::uint32_t index) : m_tape(&tape), m_index(index) {}

    bool isObject() const { return node().kind == Kind::Object; }
    bool isArray() const { return node().kind == Kind::Array; }
    bool isString() const { return node().kind == Kind::String; }
    bool isUnsigned() const { return node().kind == Kind::Unsigned; }
    bool isInteger() const { return node().kind == Kind::Integer || node().kind == Kind::Unsigned; }
    std::uint64_t unsignedValue() const { return node().unsignedValue; }
    std::int64_t integerValue() const {
        return isUnsigned() ? static_cast<std::int64_t>(node().unsignedValue) : node().integer;
    }
    std::string_view text() const { return node().text(); }
    std::string_view key() const { return node().key(); }
    // Members or elements.
    std::size_t size() const { return node().count; }
    // What the elements of a streamed list made, when this is one.
    const StreamedList* streamed() const { return m_tape->list(m_index); }

    // The members or elements in file order.
    class Iterator {
    public:
        Iterator(const JsonTape& tape, std::uint32_t index) : m_tape(&tape), m_index(index) {}
        JsonValue operator*() const { return JsonValue(*m_tape, m_index); }
        Iterator& operator++() {
            m_index = m_tape->node(m_index).end;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

    private:
        const JsonTape* m_tape;
        std::uint32_t m_index;
    };
    Iterator begin() const { return Iterator(*m_tape, m_index + 1); }
    Iterator end() const { return Iterator(*m_tape, node().end); }

    // The element at `index` (which must be kept), for the short lists of a point or corners.
    JsonValue operator[](std::size_t index) const {
        Iterator it = begin();
        for (std::size_t i = 0; i < index; ++i) ++it;
        return *it;
    }
    // The member named `name`, if the object has one.
    std::optional<JsonValue> find(std::string_view name) const {
        for (JsonValue member : *this) {
            if (member.key() == name) return member;
        }
        return std::nullopt;
    }

private:
    const JsonTape::Node& node() const { return m_tape->node(m_index); }

    const JsonTape* m_tape;
    std::uint32_t m_index;
};

bool ToInt32(const JsonValue& value, std::int32_t& out) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (value.isUnsigned()) {
        const std::uint64_t v = value.unsignedValue();
        if (v > static_cast<std::uint64_t>(kMax)) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (value.isInteger()) {
        const std::int64_t v = value.integerValue();
        if (v < kMin || v > kMax) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

// What the description's top level may hold, in the order of kTopKeyNames.
enum class TopKey : std::uint8_t {
    DesignFile,
    RelativeOrigin,
    Layers,
    PadStyles,
    Items,
    Components,
    Selection,
    Statuses,
};
constexpr std::array<std::string_view, 8> kTopKeyNames = {"designFile", "relativeOrigin", "layers",    "padStyles",
                                                          "items",      "components",     "selection", "statuses"};

bool IsList(TopKey key) { return key != TopKey::DesignFile && key != TopKey::RelativeOrigin; }
std::string_view TopKeyName(TopKey key) { return kTopKeyNames[static_cast<std::size_t>(key)]; }

// What the reader takes from a value at its place in the description. It decides what of the
// value is kept on the tape: the reader never looks inside a member it does not know, past the
// second element of a point, or inside a container where it expects a number or a text, so
// none of that is kept (a deeply nested or very long value costs no memory there), and the
// lists that can be long in a real design are read element by element as they come.
enum class Shape : std::uint8_t {
    Unread,          // nothing inside is read: a container there is kept without its contents
    Scalar,          // a number or a text
    Point,           // [x, y]
    Corners,         // [x1, y1, x2, y2]
    Points,          // a polygon's points, streamed
    Attributes,      // a component's attributes, streamed
    Pads,            // a component's pads, streamed
    ComponentItems,  // a component's items, streamed
    // Objects:
    Layer,
    PadStyle,
    Item,
    Component,
    Pad,
    Attribute,
    Selection,
    Status,
};

bool IsObjectShape(Shape shape) { return shape >= Shape::Layer; }
bool IsStreamed(Shape shape) { return shape >= Shape::Points && shape <= Shape::ComponentItems; }
bool IsArrayShape(Shape shape) { return shape == Shape::Point || shape == Shape::Corners || IsStreamed(shape); }

// The shape of a top-level value, or of an element of a top-level list.
Shape TopShape(TopKey key) {
    switch (key) {
        case TopKey::DesignFile:
            return Shape::Scalar;
        case TopKey::RelativeOrigin:
            return Shape::Point;
        case TopKey::Layers:
            return Shape::Layer;
        case TopKey::PadStyles:
            return Shape::PadStyle;
        case TopKey::Items:
            return Shape::Item;
        case TopKey::Components:
            return Shape::Component;
        case TopKey::Selection:
            return Shape::Selection;
        case TopKey::Statuses:
            return Shape::Status;
    }
    return Shape::Unread;
}

// The shape of the member `key` of an object of `shape`: Unread for a key the reader refuses.
Shape MemberShape(Shape shape, std::string_view key) {
    struct Member {
        std::string_view key;
        Shape shape;
    };
    static constexpr Member kLayer[] = {{"id", Shape::Scalar}, {"name", Shape::Scalar}};
    static constexpr Member kPadStyle[] = {{"id", Shape::Scalar},
                                           {"name", Shape::Scalar},
                                           {"holeDiameter", Shape::Scalar},
                                           {"type", Shape::Scalar},
                                           {"shapeType", Shape::Scalar}};
    // Every member of every type of item: the reader refuses those that the type does not have.
    static constexpr Member kItem[] = {
        {"type", Shape::Scalar},       {"layer", Shape::Scalar},    {"start", Shape::Point},
        {"end", Shape::Point},         {"center", Shape::Point},    {"radius", Shape::Scalar},
        {"startAngle", Shape::Scalar}, {"endAngle", Shape::Scalar}, {"kind", Shape::Scalar},
        {"points", Shape::Points},     {"corners", Shape::Corners}, {"style", Shape::Scalar},
        {"at", Shape::Point},          {"pin", Shape::Scalar},      {"name", Shape::Scalar},
        {"value", Shape::Scalar},      {"itemType", Shape::Scalar}};
    static constexpr Member kComponent[] = {
        {"refDes", Shape::Scalar}, {"type", Shape::Scalar},           {"pattern", Shape::Scalar},
        {"at", Shape::Point},      {"rotation", Shape::Scalar},       {"flipped", Shape::Scalar},
        {"pads", Shape::Pads},     {"attributes", Shape::Attributes}, {"items", Shape::ComponentItems}};
    static constexpr Member kPad[] = {{"style", Shape::Scalar}, {"at", Shape::Point}, {"pin", Shape::Scalar}};
    static constexpr Member kAttribute[] = {{"name", Shape::Scalar}, {"value", Shape::Scalar}};
    static constexpr Member kSelection[] = {{"component", Shape::Scalar}, {"item", Shape::Scalar}};
    static constexpr Member kStatus[] = {{"op", Shape::Scalar}, {"call", Shape::Scalar}, {"status", Shape::Scalar}};

    const auto find = [key](const auto& members) {
        for (const Member& member : members) {
            if (member.key == key) return member.shape;
        }
        return Shape::Unread;
    };
    switch (shape) {
        case Shape::Layer:
            return find(kLayer);
        case Shape::PadStyle:
            return find(kPadStyle);
        case Shape::Item:
            return find(kItem);
        case Shape::Component:
            return find(kComponent);
        case Shape::Pad:
            return find(kPad);
        case Shape::Attribute:
            return find(kAttribute);
        case Shape::Selection:
            return find(kSelection);
        case Shape::Status:
            return find(kStatus);
        default:
            return Shape::Unread;
    }
}

// The shape of the element at `index` of an array of `shape`.
Shape ElementShape(Shape shape, std::uint32_t index) {
    switch (shape) {
        case Shape::Point:
            return index < 2 ? Shape::Scalar : Shape::Unread;
        case Shape::Corners:
            return index < 4 ? Shape::Scalar : Shape::Unread;
        case Shape::Points:
            return Shape::Point;
        case Shape::Attributes:
            return Shape::Attribute;
        case Shape::Pads:
            return Shape::Pad;
        case Shape::ComponentItems:
            return Shape::Item;
        default:
            return Shape::Unread;
    }
}

// Turns the JSON values of a description into a Design, checking each as it comes.
class DescriptionReader {
public:
    explicit DescriptionReader(std::string_view name) { m_design.sourceName.assign(name); }

    const std::string& name() const { return m_design.sourceName; }

    [[noreturn]] void fail(const JsonPath& at, std::string_view what) const {
        throw DesignError(m_design.sourceName + ": " + at.text() + ": " + std::string(what));
    }
    [[noreturn]] void failAt(std::string_view place, std::string_view what) const {
        throw DesignError(m_design.sourceName + ": " + std::string(place) + ": " + std::string(what));
    }

    void readTopValue(TopKey key, const JsonValue& value);
    void readListElement(TopKey key, std::size_t index, const JsonValue& value);
    // Where the entries of a streamed list of `shape` go in the design: its next entry.
    std::uint32_t streamedListBegin(Shape shape) const;
    // Reads one element of a streamed list of `shape` into the design, or refuses it.
    void readStreamedElement(Shape shape, const JsonValue& value, const JsonPath& at, StreamedList& list);
    Design finish();

    std::int32_t int32(const JsonValue& value, const JsonPath& at) const {
        std::int32_t out = 0;
        if (!ToInt32(value, out)) fail(at, kExpectInt32);
        return out;
    }
    std::string text(const JsonValue& value, const JsonPath& at) const {
        if (!value.isString()) fail(at, kExpectText);
        // A NUL and what follows go into the record's field as bytes, as the editor's may hold
        // them; the program reads a field up to its first NUL.
        return std::string(value.text());
    }
    DesignPoint point(const JsonValue& value, const JsonPath& at) const {
        DesignPoint p;
        if (!value.isArray() || value.size() != 2 || !ToInt32(value[0], p.x) || !ToInt32(value[1], p.y)) {
            fail(at, kExpectPoint);
        }
        return p;
    }

private:
    void readLayer(const JsonValue& value, const JsonPath& at);
    void readPadStyle(const JsonValue& value, const JsonPath& at);
    DesignItem readItem(const JsonValue& value, const JsonPath& at, bool freeItem);
    void readComponent(const JsonValue& value, const JsonPath& at);
    void readSelection(const JsonValue& value, const JsonPath& at, std::size_t index);
    void readStatus(const JsonValue& value, const JsonPath& at, std::size_t index);
    void resolveSelection();
    // The entries that a streamed list made, or its first refusal.
    static IndexRange streamedEntries(const JsonValue& list);

    // A selection entry waits for the end of the description, as it may come first.
    struct PendingSelection {
        std::size_t entry = 0;
        DesignSelection::Kind kind = DesignSelection::Kind::Component;
        std::string refDes;
        std::int32_t item = 0;
    };

    Design m_design;
    bool m_hasDesignFile = false;
    std::vector<PendingSelection> m_pendingSelection;
    std::unordered_map<std::uint64_t, std::size_t> m_statusEntries;  // (operation, call) -> entry
};

// The members of one JSON object, each read by name.
class Fields {
public:
    Fields(const DescriptionReader& reader, const JsonValue& object, const JsonPath& at)
        : m_reader(reader), m_object(object), m_at(at) {
        if (!object.isObject()) reader.fail(at, kExpectObject);
    }

    // Stops at the first key, in file order, that is not one of `keys`.
    void allowOnly(std::initializer_list<std::string_view> keys) const {
        for (const JsonValue member : m_object) {
            const std::string_view key = member.key();
            bool known = false;
            for (std::string_view k : keys) known = known || k == key;
            if (!known) m_reader.fail(m_at.member(key), "unknown key");
        }
    }

    JsonPath at(std::string_view key) const { return m_at.member(key); }
    std::optional<JsonValue> find(std::string_view key) const { return m_object.find(key); }
    JsonValue required(std::string_view key, std::string_view expected) const {
        const std::optional<JsonValue> value = find(key);
        if (!value) m_reader.fail(at(key), "missing, " + std::string(expected));
        return *value;
    }

    std::int32_t int32(std::string_view key) const { return m_reader.int32(required(key, kExpectInt32), at(key)); }
    std::int32_t int32Or(std::string_view key, std::int32_t fallback) const {
        const std::optional<JsonValue> value = find(key);
        return value ? m_reader.int32(*value, at(key)) : fallback;
    }
    std::string text(std::string_view key) const { return m_reader.text(required(key, kExpectText), at(key)); }
    DesignPoint point(std::string_view key) const { return m_reader.point(required(key, kExpectPoint), at(key)); }
    // An optional list: nothing when absent.
    std::optional<JsonValue> list(std::string_view key) const {
        const std::optional<JsonValue> value = find(key);
        if (value && !value->isArray()) m_reader.fail(at(key), kExpectArray);
        return value;
    }

private:
    const DescriptionReader& m_reader;
    const JsonValue m_object;
    const JsonPath& m_at;
};

void DescriptionReader::readTopValue(TopKey key, const JsonValue& value) {
    const JsonPath root = JsonPath::Root();
    const JsonPath at = root.member(TopKeyName(key));
    if (key == TopKey::DesignFile) {
        m_design.designFile = text(value, at);
        m_hasDesignFile = true;
    } else if (key == TopKey::RelativeOrigin) {
        m_design.relativeOrigin = point(value, at);
    }
}

void DescriptionReader::readListElement(TopKey key, std::size_t index, const JsonValue& value) {
    const JsonPath root = JsonPath::Root();
    const JsonPath list = root.member(TopKeyName(key));
    const JsonPath at = list.element(index);
    switch (key) {
        case TopKey::Layers:
            readLayer(value, at);
            break;
        case TopKey::PadStyles:
            readPadStyle(value, at);
            break;
        case TopKey::Items:
            m_design.items.push_back(readItem(value, at, true));
            break;
        case TopKey::Components:
            readComponent(value, at);
            break;
        case TopKey::Selection:
            readSelection(value, at, index);
            break;
        case TopKey::Statuses:
            readStatus(value, at, index);
            break;
        case TopKey::DesignFile:
        case TopKey::RelativeOrigin:
            break;
    }
}

void DescriptionReader::readLayer(const JsonValue& value, const JsonPath& at) {
    const Fields f(*this, value, at);
    f.allowOnly({"id", "name"});
    DesignLayer layer;
    layer.id = f.int32("id");
    layer.name = f.text("name");
    const auto index = static_cast<std::uint32_t>(m_design.layers.size());
    if (const auto [it, added] = m_design.layerById.emplace(layer.id, index); !added) {
        fail(f.at("id"), std::to_string(layer.id) + " already used by layers[" + std::to_string(it->second) + "]");
    }
    if (const auto [it, added] = m_design.layerByName.emplace(layer.name, index); !added) {
        fail(f.at("name"), Quoted(layer.name) + " already used by layers[" + std::to_string(it->second) + "]");
    }
    m_design.layers.push_back(std::move(layer));
}

void DescriptionReader::readPadStyle(const JsonValue& value, const JsonPath& at) {
    const Fields f(*this, value, at);
    f.allowOnly({"id", "name", "holeDiameter", "type", "shapeType"});
    DesignPadStyle style;
    style.id = f.int32("id");
    style.name = f.text("name");
    style.holeDiameter = f.int32("holeDiameter");
    style.type = f.int32Or("type", 0);
    style.shapeType = f.int32Or("shapeType", 0);
    const auto index = static_cast<std::uint32_t>(m_design.padStyles.size());
    if (const auto [it, added] = m_design.padStyleById.emplace(style.id, index); !added) {
        fail(f.at("id"), std::to_string(style.id) + " already used by padStyles[" + std::to_string(it->second) + "]");
    }
    m_design.padStyles.push_back(std::move(style));
}

DesignItem DescriptionReader::readItem(const JsonValue& value, const JsonPath& at, bool freeItem) {
    const Fields f(*this, value, at);
    const std::string_view kFreeTypes = R"(expected "line", "arc", "polygon", "pad", "attribute" or "other")";
    const std::string_view kComponentTypes = R"(expected "line", "arc", "polygon" or "other")";
    const std::string_view expectedType = freeItem ? kFreeTypes : kComponentTypes;
    const JsonValue typeValue = f.required("type", expectedType);
    if (!typeValue.isString()) fail(f.at("type"), expectedType);
    const std::string_view type = typeValue.text();

    DesignItem item;
    if (type == "line") {
        f.allowOnly({"type", "layer", "start", "end"});
        item.itemType = kItemLine;
        item.layerId = f.int32("layer");
        item.data = DesignLine{f.point("start"), f.point("end")};
    } else if (type == "arc") {
        f.allowOnly({"type", "layer", "center", "radius", "startAngle", "endAngle"});
        item.itemType = kItemArc;
        item.layerId = f.int32("layer");
        DesignArc arc;
        arc.center = f.point("center");
        arc.radius = f.int32("radius");
        arc.startAngleTenths = f.int32("startAngle");
        arc.endAngleTenths = f.int32("endAngle");
        item.data = arc;
    } else if (type == "polygon") {
        f.allowOnly({"type", "layer", "kind", "points", "corners"});
        item.itemType = kItemPolygon;
        item.layerId = f.int32("layer");
        DesignPolygon polygon;
        polygon.kind = f.int32("kind");
        const JsonValue points = f.required("points", kExpectArray);
        if (!points.isArray()) fail(f.at("points"), kExpectArray);
        const StreamedList& read = *points.streamed();
        polygon.points = streamedEntries(points);
        if (read.count > 0) {
            polygon.cornerX1 = read.low.x;
            polygon.cornerY1 = read.low.y;
            polygon.cornerX2 = read.high.x;
            polygon.cornerY2 = read.high.y;
        }
        if (const std::optional<JsonValue> corners = f.find("corners")) {
            std::array<std::int32_t, 4> c{};
            bool ok = corners->isArray() && corners->size() == 4;
            for (std::size_t i = 0; ok && i < 4; ++i) ok = ToInt32((*corners)[i], c[i]);
            if (!ok) fail(f.at("corners"), kExpectCorners);
            polygon.cornerX1 = c[0];
            polygon.cornerY1 = c[1];
            polygon.cornerX2 = c[2];
            polygon.cornerY2 = c[3];
        }
        item.data = PolygonRef{static_cast<std::uint32_t>(m_design.polygons.size())};
        m_design.polygons.push_back(polygon);
    } else if (type == "pad" && freeItem) {
        f.allowOnly({"type", "layer", "style", "at", "pin"});
        item.itemType = kItemPad;
        item.layerId = f.int32Or("layer", 0);
        DesignPad pad;
        pad.styleId = f.int32("style");
        pad.at = f.point("at");
        pad.pinNumber = f.int32("pin");
        item.data = pad;
    } else if (type == "attribute" && freeItem) {
        f.allowOnly({"type", "layer", "name", "value"});
        item.itemType = kItemAttribute;
        item.layerId = f.int32("layer");
        DesignAttribute attribute{AttributeNameNumber(m_design, f.text("name")), f.text("value")};
        item.data = AttributeRef{static_cast<std::uint32_t>(m_design.attributes.size())};
        m_design.attributes.push_back(std::move(attribute));
    } else if (type == "other") {
        f.allowOnly({"type", "layer", "itemType"});
        item.layerId = f.int32("layer");
        item.itemType = f.int32("itemType");
        switch (item.itemType) {
            case kItemPad:
            case kItemLine:
            case kItemArc:
            case kItemPolygon:
            case kItemComponent:
            case kItemAttribute:
                fail(f.at("itemType"), "expected an item type code other than 3, 5, 7, 8, 9 and 14");
            default:
                break;
        }
    } else {
        fail(f.at("type"), expectedType);
    }
    return item;
}

void DescriptionReader::readComponent(const JsonValue& value, const JsonPath& at) {
    const Fields f(*this, value, at);
    f.allowOnly({"refDes", "type", "pattern", "at", "rotation", "flipped", "attributes", "pads", "items"});
    DesignComponent component;
    component.refDes = f.text("refDes");
    component.compType = f.text("type");
    component.patternName = f.text("pattern");
    component.origin = f.point("at");
    component.rotationTenths = f.int32Or("rotation", 0);
    // Any 32-bit value, as the editor's record may carry: 0 is the top, 1 the bottom.
    component.isFlipped = f.int32Or("flipped", 0);

    // The lists were read as they came; a list left out is an empty run at the end of its vector.
    component.attributes.begin = static_cast<std::uint32_t>(m_design.attributes.size());
    if (const std::optional<JsonValue> attributes = f.list("attributes")) {
        component.attributes = streamedEntries(*attributes);
    }
    component.pads.begin = static_cast<std::uint32_t>(m_design.pads.size());
    if (const std::optional<JsonValue> pads = f.list("pads")) component.pads = streamedEntries(*pads);
    component.items.begin = static_cast<std::uint32_t>(m_design.componentItems.size());
    if (const std::optional<JsonValue> items = f.list("items")) component.items = streamedEntries(*items);

    const auto index = static_cast<std::uint32_t>(m_design.components.size());
    m_design.components.push_back(std::move(component));
    if (const std::optional<std::uint32_t> owner = m_design.componentByRefDes.add(index, m_design.components)) {
        fail(f.at("refDes"),
             Quoted(m_design.components[index].refDes) + " already used by components[" + std::to_string(*owner) + "]");
    }
}

IndexRange DescriptionReader::streamedEntries(const JsonValue& list) {
    const StreamedList& read = *list.streamed();
    if (read.refusal) throw DesignError(*read.refusal);
    return IndexRange{read.begin, read.count};
}

std::uint32_t DescriptionReader::streamedListBegin(Shape shape) const {
    std::size_t next = 0;
    switch (shape) {
        case Shape::Points:
            next = m_design.polygonPoints.size();
            break;
        case Shape::Attributes:
            next = m_design.attributes.size();
            break;
        case Shape::Pads:
            next = m_design.pads.size();
            break;
        case Shape::ComponentItems:
            next = m_design.componentItems.size();
            break;
        default:
            break;
    }
    return static_cast<std::uint32_t>(next);
}

void DescriptionReader::readStreamedElement(Shape shape, const JsonValue& value, const JsonPath& at,
                                            StreamedList& list) {
    switch (shape) {
        case Shape::Points: {
            const DesignPoint p = point(value, at);
            if (list.count == 0) list.low = list.high = p;
            list.low = {std::min(list.low.x, p.x), std::min(list.low.y, p.y)};
            list.high = {std::max(list.high.x, p.x), std::max(list.high.y, p.y)};
            m_design.polygonPoints.push_back(p);
            break;
        }
        case Shape::Attributes: {
            const Fields a(*this, value, at);
            a.allowOnly({"name", "value"});
            DesignAttribute attribute{AttributeNameNumber(m_design, a.text("name")), a.text("value")};
            m_design.attributes.push_back(std::move(attribute));
            break;
        }
        case Shape::Pads: {
            const Fields p(*this, value, at);
            p.allowOnly({"style", "at", "pin"});
            DesignPad pad;
            pad.styleId = p.int32("style");
            pad.at = p.point("at");
            pad.pinNumber = p.int32("pin");
            m_design.pads.push_back(pad);
            break;
        }
        case Shape::ComponentItems:
            m_design.componentItems.push_back(readItem(value, at, false));
            break;
        default:
            return;
    }
    ++list.count;
}

void DescriptionReader::readSelection(const JsonValue& value, const JsonPath& at, std::size_t index) {
    const Fields f(*this, value, at);
    f.allowOnly({"component", "item"});
    const std::optional<JsonValue> component = f.find("component");
    const std::optional<JsonValue> item = f.find("item");
    if (component.has_value() == item.has_value()) {
        fail(at, R"(expected {"component": refDes} or {"item": index})");
    }
    PendingSelection entry;
    entry.entry = index;
    if (component) {
        entry.kind = DesignSelection::Kind::Component;
        entry.refDes = text(*component, f.at("component"));
    } else {
        entry.kind = DesignSelection::Kind::Item;
        entry.item = int32(*item, f.at("item"));
    }
    m_pendingSelection.push_back(std::move(entry));
}

void DescriptionReader::readStatus(const JsonValue& value, const JsonPath& at, std::size_t index) {
    const Fields f(*this, value, at);
    f.allowOnly({"op", "call", "status"});
    const std::string name = f.text("op");
    const std::optional<DbxOperation> operation = FindDbxOperation(name);
    if (!operation) fail(f.at("op"), "expected one of the 21 DBX operation names");
    ScriptedStatus scripted;
    scripted.operation = *operation;
    if (f.find("call")) {
        const std::int32_t call = f.int32("call");
        if (call < 1) fail(f.at("call"), "expected a call number of 1 or more");
        scripted.call = static_cast<std::uint32_t>(call);
    }
    scripted.status = f.int32("status");

    const std::uint64_t key = (std::uint64_t(static_cast<std::uint8_t>(scripted.operation)) << 32) | scripted.call;
    if (const auto [it, added] = m_statusEntries.emplace(key, index); !added) {
        const std::string which =
            scripted.call == 0 ? "every call of " + name : name + " call " + std::to_string(scripted.call);
        fail(at, which + " already scripted by statuses[" + std::to_string(it->second) + "]");
    }
    m_design.statuses.push_back(scripted);
}

void DescriptionReader::resolveSelection() {
    const JsonPath root = JsonPath::Root();
    const JsonPath list = root.member("selection");
    for (const PendingSelection& pending : m_pendingSelection) {
        const JsonPath entryAt = list.element(pending.entry);
        DesignSelection selection;
        selection.kind = pending.kind;
        if (pending.kind == DesignSelection::Kind::Component) {
            const std::optional<std::uint32_t> component =
                m_design.componentByRefDes.find(RefDesKey(pending.refDes), m_design.components);
            if (!component) fail(entryAt.member("component"), "no component " + Quoted(pending.refDes));
            selection.index = *component;
        } else {
            if (pending.item < 0 || static_cast<std::size_t>(pending.item) >= m_design.items.size()) {
                fail(entryAt.member("item"), "no item " + std::to_string(pending.item));
            }
            selection.index = static_cast<std::uint32_t>(pending.item);
        }
        m_design.selection.push_back(selection);
    }
}

Design DescriptionReader::finish() {
    if (!m_hasDesignFile) m_design.designFile = m_design.sourceName;
    resolveSelection();
    IndexLayerItems(m_design);
    return std::move(m_design);
}

// The keys of the open objects, innermost last: an object's keys are checked for repeats while
// it is open, wherever it is, whether or not the reader keeps its members.
using KeyStack = std::deque<std::string_view>;

// The keys of one open object with many members: their places in the key stack in an
// open-addressing table, so that a repeated key is found in constant time.
class MemberKeys {
public:
    bool contains(const KeyStack& keys, std::string_view key) const {
        if (m_slots.empty()) return false;
        for (std::size_t slot = hashOf(key);; slot = (slot + 1) & mask()) {
            const std::uint32_t entry = m_slots[slot];
            if (entry == 0) return false;
            if (keys[entry - 1] == key) return true;
        }
    }
    void insert(const KeyStack& keys, std::uint32_t place) {
        if ((m_size + 1) * 4 > m_slots.size() * 3) grow(keys);
        put(keys, place);
        ++m_size;
    }
    // Forgets the keys; a large table is given back, as the next object may be small.
    void clear() {
        if (m_slots.size() > kSmall) {
            std::vector<std::uint32_t>().swap(m_slots);
        } else {
            std::fill(m_slots.begin(), m_slots.end(), 0);
        }
        m_size = 0;
    }

private:
    static constexpr std::size_t kSmall = 256;

    std::size_t mask() const { return m_slots.size() - 1; }
    std::size_t hashOf(std::string_view key) const { return std::hash<std::string_view>{}(key)&mask(); }
    void put(const KeyStack& keys, std::uint32_t place) {
        std::size_t slot = hashOf(keys[place]);
        while (m_slots[slot] != 0) slot = (slot + 1) & mask();
        m_slots[slot] = place + 1;
    }
    void grow(const KeyStack& keys) {
        std::vector<std::uint32_t> old(std::max<std::size_t>(64, m_slots.size() * 2), 0);
        old.swap(m_slots);
        for (const std::uint32_t entry : old) {
            if (entry != 0) put(keys, entry - 1);
        }
    }

    std::vector<std::uint32_t> m_slots;  // 1 + a key's place in the key stack; 0 for a free slot
    std::size_t m_size = 0;
};

// Receives the parser's events and hands the description over to the reader one piece at a
// time: each element of a top-level list, and each other top-level value, is put on the tape,
// read, and dropped; so are the elements of the lists inside them that can be long. So even a
// description of a million pads never exists as one JSON tree, and what the reader never looks
// at is not kept (see Shape). Objects with a repeated key are refused here, as the reader would
// see only one of them, wherever they are (except deeper than kMaxDepth).
class DescriptionEvents {
public:
    using Kind = JsonTape::Kind;

    explicit DescriptionEvents(DescriptionReader& reader, std::string_view text) : m_reader(reader), m_text(text) {}

    bool null() { return scalar(Scalar{}); }
    bool boolean(bool value) {
        Scalar s;
        s.kind = Kind::Boolean;
        s.boolean = value;
        return scalar(s);
    }
    bool number_integer(std::int64_t value) {
        Scalar s;
        s.kind = Kind::Integer;
        s.integer = value;
        return scalar(s);
    }
    bool number_unsigned(std::uint64_t value) {
        Scalar s;
        s.kind = Kind::Unsigned;
        s.unsignedValue = value;
        return scalar(s);
    }
    bool number_float(double value, const std::string&) {
        Scalar s;
        s.kind = Kind::Float;
        s.real = value;
        return scalar(s);
    }
    bool string(std::string_view value) { return text(value, false); }
    // A text that is a part of the description itself, which outlives the reading.
    bool documentString(std::string_view value) { return text(value, true); }
    bool binary(nlohmann::json::binary_t&) { return scalar(Scalar{}); }

    bool start_object(std::size_t) {
        switch (m_state) {
            case State::BeforeTop:
                m_state = State::InTop;
                return true;
            case State::AtTopValue:
                if (IsList(m_topKey)) failTop(kExpectArray);
                break;
            default:
                break;
        }
        return open(Kind::Object);
    }
    bool start_array(std::size_t) {
        switch (m_state) {
            case State::BeforeTop:
                m_reader.failAt("top level", kExpectObject);
            case State::AtTopValue:
                if (IsList(m_topKey)) {
                    m_state = State::InList;
                    m_listIndex = 0;
                    return true;
                }
                break;
            case State::InList:
                failElement(kExpectObject);
            default:
                break;
        }
        return open(Kind::Array);
    }
    bool key(std::string_view key) { return member(key, false); }
    bool documentKey(std::string_view key) { return member(key, true); }
    bool end_object() {
        if (m_state == State::InTop) {
            m_state = State::Done;
            return true;
        }
        return close();
    }
    bool end_array() {
        if (m_state == State::InList) {
            m_state = State::InTop;
            return true;
        }
        return close();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& error) {
        throw DesignError(syntaxMessage(position, error.what()));
    }
    // The text ends where `context` expected `expected`: the library's words for it, with the
    // place as the library counts it (the end counts as a character of the last line).
    [[noreturn]] void endOfInput(std::string_view context, std::string_view expected) const {
        const std::size_t lineStart = m_text.rfind('\n');
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(m_text.begin(), m_text.end(), '\n'));
        const std::size_t column =
            1 + (lineStart == std::string_view::npos ? m_text.size() : m_text.size() - lineStart - 1);
        throw DesignError(m_reader.name() + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                          ": syntax error while parsing " + std::string(context) +
                          " - unexpected end of input; expected " + std::string(expected));
    }

private:
    enum class State : std::uint8_t { BeforeTop, InTop, AtTopValue, InList, InValue, Done };

    // Containers nested deeper than this inside a top-level value are neither kept nor checked
    // for repeated keys: no description needs more than a few levels, and the reader has
    // refused the value by its kind higher up.
    static constexpr std::size_t kMaxDepth = 64;
    static constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

    struct Scalar {
        Kind kind = Kind::Null;
        bool boolean = false;
        std::int64_t integer = 0;
        std::uint64_t unsignedValue = 0;
        double real = 0;
        std::string_view text;
        bool inDocument = false;  // the text is a part of the description
    };

    // An open container.
    struct Frame {
        std::uint32_t node = kNoNode;  // its node, or kNoNode for a container nobody reads
        std::uint32_t children = 0;    // its members or elements so far
        std::string_view key;          // its key, as a member of an object
        Shape shape = Shape::Unread;   // what is read of its contents
        bool isObject = false;
        bool streamed = false;        // an element of a streamed list, read at its end
        bool indexed = false;         // its keys are in m_memberKeys[depth]
        bool unknownKept = false;     // an object the reader reads: its first unknown member is kept
        std::uint32_t keysBegin = 0;  // an object: where its keys begin in m_keys
    };

    // Where the next value goes: its shape, whether it gets a node that stays when it ends, and
    // whether it is an element of a streamed list.
    struct Place {
        Shape shape = Shape::Unread;
        bool kept = false;
        bool streamed = false;
    };

    bool text(std::string_view value, bool inDocument) {
        Scalar s;
        s.kind = Kind::String;
        s.text = value;
        s.inDocument = inDocument;
        return scalar(s);
    }

    bool member(std::string_view key, bool inDocument) {
        if (m_state == State::InTop) {
            std::size_t i = 0;
            while (i < kTopKeyNames.size() && kTopKeyNames[i] != key) ++i;
            if (i == kTopKeyNames.size()) m_reader.failAt(key, "unknown key");
            const auto bit = 1u << i;
            if (m_seenTopKeys & bit) m_reader.failAt(key, "duplicate key");
            m_seenTopKeys |= bit;
            m_topKey = static_cast<TopKey>(i);
            m_state = State::AtTopValue;
            return true;
        }
        if (m_deepLevels > 0) return true;
        Frame& object = m_frames.back();
        const std::size_t depth = m_frames.size() - 1;
        if (object.indexed) {
            if (m_memberKeys[depth].contains(m_keys, key)) failDuplicateKey(key);
        } else {
            for (std::size_t i = object.keysBegin; i < m_keys.size(); ++i) {
                if (m_keys[i] == key) failDuplicateKey(key);
            }
        }
        m_key = inDocument ? key : m_tape.keep(key);
        m_keys.push_back(m_key);
        if (object.indexed) {
            m_memberKeys[depth].insert(m_keys, static_cast<std::uint32_t>(m_keys.size() - 1));
        } else if (m_keys.size() - object.keysBegin > kMembersScanned) {
            // Many members: from now on their keys are looked up, not scanned.
            if (m_memberKeys.size() <= depth) m_memberKeys.resize(depth + 1);
            for (std::size_t i = object.keysBegin; i < m_keys.size(); ++i) {
                m_memberKeys[depth].insert(m_keys, static_cast<std::uint32_t>(i));
            }
            object.indexed = true;
        }
        return true;
    }

    [[noreturn]] void failDuplicateKey(std::string_view key) {
        m_reader.failAt(pathOfOpenValue() + "." + std::string(key), "duplicate key");
    }

    // A fresh tape for the next value.
    void clearTape() { m_tape.clear(); }

    // The place of the next value inside the innermost open container. Inside a container
    // nobody reads, nothing is kept: its shape is Unread, and so is everything in it.
    Place nextPlace() {
        if (m_frames.empty()) return Place{TopShape(m_topKey), true, false};
        Frame& parent = m_frames.back();
        const std::uint32_t index = parent.children++;
        if (parent.isObject) {
            // Of the members the reader does not know, it reports the first.
            const Shape shape = MemberShape(parent.shape, m_key);
            if (shape != Shape::Unread || !IsObjectShape(parent.shape)) return Place{shape, shape != Shape::Unread};
            const bool first = !parent.unknownKept;
            parent.unknownKept = true;
            return Place{shape, first, false};
        }
        if (IsStreamed(parent.shape)) {
            if (m_tape.list(parent.node).refusal) return Place{};  // the reader stops at the refusal
            return Place{ElementShape(parent.shape, index), true, true};
        }
        const Shape shape = ElementShape(parent.shape, index);
        return Place{shape, shape != Shape::Unread, false};
    }

    bool scalar(const Scalar& value) {
        switch (m_state) {
            case State::BeforeTop:
                m_reader.failAt("top level", kExpectObject);
            case State::InList:
                failElement(kExpectObject);
            case State::AtTopValue:
                if (IsList(m_topKey)) failTop(kExpectArray);
                put(value);
                m_reader.readTopValue(m_topKey, JsonValue(m_tape, 0));
                clearTape();
                m_state = State::InTop;
                return true;
            default:
                break;
        }
        if (m_deepLevels > 0) return true;
        const Place place = nextPlace();
        if (!place.kept) return true;
        const std::uint32_t node = put(value);
        if (place.streamed) readStreamed(node, m_frames.back().children - 1);
        return true;
    }

    std::uint32_t put(const Scalar& value) {
        const std::uint32_t index = add(value.kind);
        JsonTape::Node& node = m_tape.node(index);
        node.boolean = value.boolean;
        switch (value.kind) {
            case Kind::Integer:
                node.integer = value.integer;
                break;
            case Kind::Unsigned:
                node.unsignedValue = value.unsignedValue;
                break;
            case Kind::Float:
                node.real = value.real;
                break;
            case Kind::String: {
                if (value.text.size() > std::numeric_limits<std::uint32_t>::max()) {
                    throw DesignError(m_reader.name() + ": " + pathOfOpenValue() + ": a text of 4 GiB or more");
                }
                const std::string_view text = value.inDocument ? value.text : m_tape.keep(value.text);
                node.textData = text.data();
                node.textSize = static_cast<std::uint32_t>(text.size());
                break;
            }
            default:
                break;
        }
        return index;
    }

    // A new node: the root of a fresh tape, or the next member or element of the innermost
    // open container.
    std::uint32_t add(Kind kind) {
        if (m_frames.empty()) {
            clearTape();
            return m_tape.add(kind, {});
        }
        // A new key, inside an object: member() refused repeated ones.
        return m_tape.add(kind, m_frames.back().isObject ? m_key : std::string_view{});
    }

    bool open(Kind container) {
        if (m_state != State::InValue) {
            m_outerState = m_state;
            m_state = State::InValue;
        }
        if (m_deepLevels > 0 || (!m_frames.empty() && m_frames.size() >= kMaxDepth)) {
            if (m_deepLevels == 0) ++m_frames.back().children;
            ++m_deepLevels;
            return true;
        }
        const bool isObject = container == Kind::Object;
        Frame frame;
        frame.isObject = isObject;
        frame.key = m_frames.empty() || !m_frames.back().isObject ? std::string_view{} : m_key;
        if (const Place place = nextPlace(); place.kept) {
            frame.shape = place.shape;
            frame.streamed = place.streamed;
            frame.node = add(container);
        }
        frame.keysBegin = static_cast<std::uint32_t>(m_keys.size());
        if (isObject != IsObjectShape(frame.shape) || (!isObject && !IsArrayShape(frame.shape))) {
            frame.shape = Shape::Unread;  // refused by its kind: the contents are not read
        }
        if (IsStreamed(frame.shape)) m_tape.addList(frame.node).begin = m_reader.streamedListBegin(frame.shape);
        m_frames.push_back(frame);
        return true;
    }

    bool close() {
        if (m_deepLevels > 0) {
            --m_deepLevels;
            return true;
        }
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        if (frame.isObject) m_keys.resize(frame.keysBegin);
        if (frame.indexed) m_memberKeys[m_frames.size()].clear();
        if (frame.node != kNoNode) {
            JsonTape::Node& node = m_tape.node(frame.node);
            node.count = frame.children;
            if (frame.shape == Shape::Unread) {
                m_tape.truncate(frame.node + 1);  // kept for its kind and key alone
            } else {
                node.end = m_tape.size();
            }
        }
        if (!m_frames.empty()) {
            if (frame.streamed) readStreamed(frame.node, m_frames.back().children - 1);
            return true;
        }
        const JsonValue root(m_tape, 0);
        if (m_outerState == State::InList) {
            m_reader.readListElement(m_topKey, m_listIndex++, root);
            m_state = State::InList;
        } else {
            m_reader.readTopValue(m_topKey, root);
            m_state = State::InTop;
        }
        clearTape();
        return true;
    }

    // Reads the element `node`, at `index` of the innermost open container, a streamed list,
    // and drops it; a refusal waits in the list for the reader.
    void readStreamed(std::uint32_t node, std::uint32_t index) {
        const std::uint32_t listNode = m_frames.back().node;
        // The element's place as a chain of paths, each naming its parent.
        std::vector<JsonPath>& chain = m_pathChain;
        chain.clear();
        chain.reserve(2 * m_frames.size() + 3);
        chain.push_back(JsonPath::Root());
        chain.push_back(chain.back().member(TopKeyName(m_topKey)));
        if (m_outerState == State::InList) chain.push_back(chain.back().element(m_listIndex));
        for (std::size_t i = 1; i < m_frames.size(); ++i) {
            if (m_frames[i - 1].isObject) {
                chain.push_back(chain.back().member(m_frames[i].key));
            } else {
                chain.push_back(chain.back().element(m_frames[i - 1].children - 1));
            }
        }
        chain.push_back(chain.back().element(index));
        StreamedList& list = m_tape.list(listNode);
        try {
            m_reader.readStreamedElement(m_frames.back().shape, JsonValue(m_tape, node), chain.back(), list);
        } catch (const DesignError& refusal) {
            m_tape.list(listNode).refusal = refusal.what();
        }
        m_tape.truncate(node);
        m_tape.node(listNode).end = m_tape.size();
    }

    [[noreturn]] void failTop(std::string_view what) { m_reader.failAt(TopKeyName(m_topKey), what); }
    [[noreturn]] void failElement(std::string_view what) {
        m_reader.failAt(std::string(TopKeyName(m_topKey)) + "[" + std::to_string(m_listIndex) + "]", what);
    }

    // The place of the innermost value being built, e.g. components[3].pads[0].
    std::string pathOfOpenValue() const {
        std::string out(TopKeyName(m_topKey));
        if (m_outerState == State::InList) out += "[" + std::to_string(m_listIndex) + "]";
        for (std::size_t i = 1; i < m_frames.size(); ++i) {
            const Frame& parent = m_frames[i - 1];
            if (!parent.isObject) {
                out += "[" + std::to_string(parent.children - 1) + "]";
            } else {
                out += "." + std::string(m_frames[i].key);
            }
        }
        return out;
    }

    // "<file>: line L, column C: <reason>" from the parser's message, which reads
    // "[json.exception.<kind>.<id>] parse error at line L, column C: <reason>" for syntax
    // errors and "[json.exception.<kind>.<id>] <reason>" for the rest (a number too large).
    std::string syntaxMessage(std::size_t position, std::string_view message) const {
        if (const std::size_t tagEnd = message.find("] ");
            message.starts_with("[") && tagEnd != std::string_view::npos) {
            message.remove_prefix(tagEnd + 2);
        }
        constexpr std::string_view kAt = "parse error at ";
        std::string place;
        if (message.starts_with(kAt)) {
            const std::size_t colon = message.find(": ");
            if (colon != std::string_view::npos) {
                place = message.substr(kAt.size(), colon - kAt.size());
                message.remove_prefix(colon + 2);
            }
        }
        if (place.empty()) {
            // Counted as the parser counts: lines end at LF, columns count bytes.
            const std::string_view before = m_text.substr(0, std::min(position, m_text.size()));
            const std::size_t lineStart = before.rfind('\n');
            const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
            const std::size_t column =
                lineStart == std::string_view::npos ? before.size() : before.size() - lineStart - 1;
            place = "line " + std::to_string(line) + ", column " + std::to_string(column);
        }
        return m_reader.name() + ": " + place + ": " + std::string(message);
    }

    DescriptionReader& m_reader;
    std::string_view m_text;
    State m_state = State::BeforeTop;
    State m_outerState = State::BeforeTop;
    TopKey m_topKey = TopKey::DesignFile;
    unsigned m_seenTopKeys = 0;
    std::size_t m_listIndex = 0;
    JsonTape m_tape;
    std::vector<Frame> m_frames;   // the open containers, outermost first
    std::size_t m_deepLevels = 0;  // open containers below the deepest frame
    std::string_view m_key;        // the key of the next member
    std::vector<JsonPath> m_pathChain;

    // Objects of more members than a scan is cheap for keep their keys in a table, one for
    // each depth of the open objects.
    static constexpr std::size_t kMembersScanned = 16;
    std::vector<MemberKeys> m_memberKeys;
    KeyStack m_keys;
};

// Reads the usual form of a description several times faster than the JSON library: plain JSON
// whose numbers are whole and at most 18 digits long. It sends the events the library's parser
// would send, in the same order, so the reader cannot tell the two apart, and words a text that
// ends too early as the library does. Anything else, a syntax error above all, it does not judge:
// scan() returns false and the caller reads the whole text again with the library, whose messages
// name the place. A DesignError from the reader passes through, as the library would have sent
// the same events up to it.
class QuickScanner {
public:
    QuickScanner(std::string_view text, DescriptionEvents& events)
        : m_at(text.data()), m_end(text.data() + text.size()), m_events(events) {}

    bool scan() {
        try {
            skipBlanks();
            values();
            skipBlanks();
            return m_at == m_end;
        } catch (const GiveUp&) {
            return false;
        }
    }

private:
    struct GiveUp {};
    [[noreturn]] static void giveUp() { throw GiveUp{}; }

    static constexpr std::string_view kParsingValue = "value";
    static constexpr std::string_view kExpectValue = "'[', '{', or a literal";
    static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Which bytes are blanks between tokens, and which stand for themselves in a text.
    static constexpr std::array<bool, 256> kBlank = [] {
        std::array<bool, 256> table{};
        for (const char c : {' ', '\n', '\r', '\t'}) table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    static constexpr std::array<bool, 256> kPlainText = [] {
        std::array<bool, 256> table{};
        for (int c = 0x20; c < 0x80; ++c) table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return table;
    }();
    static bool isBlank(char c) { return kBlank[static_cast<unsigned char>(c)]; }
    static bool isPlainText(char c) { return kPlainText[static_cast<unsigned char>(c)]; }

    void skipBlanks() {
        while (m_at < m_end && isBlank(*m_at)) ++m_at;
    }
    void expect(char c) {
        if (m_at == m_end || *m_at != c) giveUp();
        ++m_at;
    }

    // The values of the text, a container at a time: the containers open are on a stack of
    // their own, so that nesting of any depth costs no stack of the machine's.
    void values() {
        bool atValue = true;  // at a value, or after one
        for (;;) {
            if (atValue) {
                if (m_at == m_end) m_events.endOfInput(kParsingValue, kExpectValue);
                switch (*m_at) {
                    case '{':
                        ++m_at;
                        m_events.start_object(kUnknownSize);
                        skipBlanks();
                        if (m_at < m_end && *m_at == '}') {
                            ++m_at;
                            m_events.end_object();
                            atValue = false;
                        } else {
                            m_open.push_back(true);
                            memberKey();
                        }
                        break;
                    case '[':
                        ++m_at;
                        m_events.start_array(kUnknownSize);
                        skipBlanks();
                        if (m_at < m_end && *m_at == ']') {
                            ++m_at;
                            m_events.end_array();
                            atValue = false;
                        } else {
                            m_open.push_back(false);
                        }
                        break;
                    default:
                        scalar();
                        atValue = false;
                        break;
                }
                continue;
            }
            if (m_open.empty()) return;
            skipBlanks();
            const bool inObject = m_open.back();
            if (m_at == m_end) {
                if (inObject) m_events.endOfInput("object", "'}'");
                m_events.endOfInput("array", "']'");
            }
            if (*m_at == (inObject ? '}' : ']')) {
                ++m_at;
                m_open.pop_back();
                if (inObject) {
                    m_events.end_object();
                } else {
                    m_events.end_array();
                }
                continue;
            }
            expect(',');
            skipBlanks();
            if (inObject) memberKey();
            atValue = true;
        }
    }

    // At the key of a member (blanks skipped): the key, its colon and the blanks after it.
    void memberKey() {
        if (m_at == m_end) m_events.endOfInput("object key", "string literal");
        if (*m_at != '"') giveUp();
        const std::string_view key = text();
        if (m_inDocument) {
            m_events.documentKey(key);
        } else {
            m_events.key(key);
        }
        skipBlanks();
        if (m_at == m_end) m_events.endOfInput("object separator", "':'");
        expect(':');
        skipBlanks();
    }

    // At the first character of a text, a literal or a number.
    void scalar() {
        switch (*m_at) {
            case '"': {
                const std::string_view value = text();
                if (m_inDocument) {
                    m_events.documentString(value);
                } else {
                    m_events.string(value);
                }
                return;
            }
            case 't':
                literal("true");
                m_events.boolean(true);
                return;
            case 'f':
                literal("false");
                m_events.boolean(false);
                return;
            case 'n':
                literal("null");
                m_events.null();
                return;
            default:
                number();
                return;
        }
    }

    void literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0) {
            giveUp();
        }
        m_at += word.size();
    }

    // -?(0|[1-9][0-9]*), at most 18 digits, not followed by a fraction, an exponent or another
    // digit: such a number fits both 64-bit types exactly.
    void number() {
        const char* p = m_at;
        const bool negative = *p == '-';
        if (negative) ++p;
        const char* digits = p;
        if (p == m_end || !isDigit(*p)) giveUp();
        // Past 18 digits the sum may wrap around, but then the scanner gives up anyway.
        std::uint64_t magnitude = 0;
        if (*p == '0') {
            ++p;
        } else {
            for (; p < m_end && isDigit(*p); ++p) magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        if (p - digits > 18) giveUp();
        if (p < m_end && (*p == '.' || *p == 'e' || *p == 'E' || isDigit(*p))) giveUp();
        m_at = p;
        if (negative) {
            m_events.number_integer(-static_cast<std::int64_t>(magnitude));
        } else {
            m_events.number_unsigned(magnitude);
        }
    }

    // A text from its opening quote: a view into the description when it has no escapes
    // (m_inDocument), otherwise the decoded text in a buffer.
    std::string_view text() {
        ++m_at;
        const char* start = m_at;
        m_inDocument = true;
        while (m_at < m_end) {
            while (m_at < m_end && isPlainText(*m_at)) ++m_at;
            if (m_at == m_end) break;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') return std::string_view(start, static_cast<std::size_t>(m_at++ - start));
            if (c == '\\') break;
            if (c < 0x20) giveUp();
            if (c >= 0x80) {
                skipUtf8();
            } else {
                ++m_at;
            }
        }
        m_inDocument = false;
        m_buffer.assign(start, m_at);
        while (m_at < m_end) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return m_buffer;
            }
            if (c < 0x20) giveUp();
            if (c >= 0x80) {
                const char* sequence = m_at;
                skipUtf8();
                m_buffer.append(sequence, m_at);
                continue;
            }
            ++m_at;
            if (c != '\\') {
                m_buffer.push_back(static_cast<char>(c));
                continue;
            }
            if (m_at == m_end) giveUp();
            switch (*m_at++) {
                case '"':
                    m_buffer.push_back('"');
                    break;
                case '\\':
                    m_buffer.push_back('\\');
                    break;
                case '/':
                    m_buffer.push_back('/');
                    break;
                case 'b':
                    m_buffer.push_back('\b');
                    break;
                case 'f':
                    m_buffer.push_back('\f');
                    break;
                case 'n':
                    m_buffer.push_back('\n');
                    break;
                case 'r':
                    m_buffer.push_back('\r');
                    break;
                case 't':
                    m_buffer.push_back('\t');
                    break;
                case 'u':
                    unicodeEscape();
                    break;
                default:
                    giveUp();  // no escape at all
            }
        }
        giveUp();
    }

    // The four hex digits of a \u escape, after the u.
    std::uint32_t hexQuad() {
        if (m_end - m_at < 4) giveUp();
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i, ++m_at) {
            const char c = *m_at;
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                giveUp();
            }
            value = value * 16 + digit;
        }
        return value;
    }

    // A \u escape, after the u, as UTF-8: a pair of escapes for a character beyond the first
    // 65,536; a half of a pair alone is left to the library, which names the fault.
    void unicodeEscape() {
        std::uint32_t code = hexQuad();
        if (code >= 0xDC00 && code <= 0xDFFF) giveUp();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') giveUp();
            m_at += 2;
            const std::uint32_t low = hexQuad();
            if (low < 0xDC00 || low > 0xDFFF) giveUp();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            m_buffer.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            m_buffer.push_back(static_cast<char>(0xC0 | (code >> 6)));
            m_buffer.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            m_buffer.push_back(static_cast<char>(0xE0 | (code >> 12)));
            m_buffer.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            m_buffer.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            m_buffer.push_back(static_cast<char>(0xF0 | (code >> 18)));
            m_buffer.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            m_buffer.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            m_buffer.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // One well-formed UTF-8 sequence of two to four bytes: the sequences the library accepts.
    void skipUtf8() {
        const auto lead = static_cast<unsigned char>(*m_at);
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int continuation = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuation = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuation = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            giveUp();
        }
        if (m_end - m_at <= continuation) giveUp();
        ++m_at;
        for (int i = 0; i < continuation; ++i, ++m_at) {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c < low || c > high) giveUp();
            low = 0x80;
            high = 0xBF;
        }
    }

    const char* m_at;
    const char* m_end;
    DescriptionEvents& m_events;
    std::vector<bool> m_open;  // the containers open, innermost last: true for an object
    std::string m_buffer;
    bool m_inDocument = false;
};

}  // namespace

Design ParseDesignDescription(std::string_view text, std::string_view name) {
    {
        DescriptionReader reader(name);
        DescriptionEvents events(reader, text);
        if (QuickScanner(text, events).scan()) return reader.finish();
    }
    // What the quick scanner leaves, the JSON library reads from the start.
    return ParseDesignDescriptionPlain(text, name);
}

Design ParseDesignDescriptionPlain(std::string_view text, std::string_view name) {
    DescriptionReader reader(name);
    DescriptionEvents events(reader, text);
    nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &events);
    return reader.finish();
}

std::string ReadDesignFile(const std::string& path) {
    const auto cannotRead = [&path](int error) { return DesignError(path + ": cannot read: " + std::strerror(error)); };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw cannotRead(errno);
    // One read into a buffer of the file's size; a file that grows meanwhile is read on.
    std::string text;
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    if (!sizeError) {
        text.reserve(static_cast<std::size_t>(size));
        AdviseHugePages(text.data(), text.capacity());
        text.resize(static_cast<std::size_t>(size));
    }
    std::size_t length = std::fread(text.data(), 1, text.size(), file.get());
    // Grown only when more follows: growing copies the whole text.
    char more[1 << 16];
    while (length == text.size() && !std::ferror(file.get())) {
        const std::size_t extra = std::fread(more, 1, sizeof more, file.get());
        if (extra == 0) break;
        text.append(more, extra);
        length += extra;
    }
    if (std::ferror(file.get())) throw cannotRead(errno);
    text.resize(length);
    return text;
}

// Read, not mapped: a file cut short while it is read gives what was read (and then its
// message), where a mapped file would end the program.
DesignFileText::DesignFileText(const std::string& path) : m_read(ReadDesignFile(path)) {}

Design LoadDesignDescription(const std::string& path) {
    const DesignFileText file(path);
    return ParseDesignDescription(file.text(), path);
}

}  // namespace corvane
