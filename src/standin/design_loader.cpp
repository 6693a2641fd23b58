#include "standin/design_loader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

namespace corvane {
namespace {

// Objects keep their keys in file order, so the first unknown key reported is the first one
// in the file.
using Json = nlohmann::ordered_json;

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

bool ToInt32(const Json& value, std::int32_t& out) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(kMax)) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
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

    void readTopValue(TopKey key, const Json& value);
    void readListElement(TopKey key, std::size_t index, const Json& value);
    Design finish();

    std::int32_t int32(const Json& value, const JsonPath& at) const {
        std::int32_t out = 0;
        if (!ToInt32(value, out)) fail(at, kExpectInt32);
        return out;
    }
    std::string text(const Json& value, const JsonPath& at) const {
        if (!value.is_string()) fail(at, kExpectText);
        const auto& s = value.get_ref<const std::string&>();
        if (s.find('\0') != std::string::npos) fail(at, "expected a text without NUL characters");
        return s;
    }
    DesignPoint point(const Json& value, const JsonPath& at) const {
        DesignPoint p;
        if (!value.is_array() || value.size() != 2 || !ToInt32(value[0], p.x) || !ToInt32(value[1], p.y)) {
            fail(at, kExpectPoint);
        }
        return p;
    }

private:
    void readLayer(const Json& value, const JsonPath& at);
    void readPadStyle(const Json& value, const JsonPath& at);
    DesignItem readItem(const Json& value, const JsonPath& at, bool freeItem);
    void readComponent(const Json& value, const JsonPath& at);
    void readSelection(const Json& value, const JsonPath& at, std::size_t index);
    void readStatus(const Json& value, const JsonPath& at, std::size_t index);
    void resolveSelection();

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
    Fields(const DescriptionReader& reader, const Json& object, const JsonPath& at)
        : m_reader(reader), m_object(object), m_at(at) {
        if (!object.is_object()) reader.fail(at, kExpectObject);
    }

    // Stops at the first key, in file order, that is not one of `keys`.
    void allowOnly(std::initializer_list<std::string_view> keys) const {
        for (const auto& [key, value] : m_object.items()) {
            bool known = false;
            for (std::string_view k : keys) known = known || k == key;
            if (!known) m_reader.fail(m_at.member(key), "unknown key");
        }
    }

    JsonPath at(std::string_view key) const { return m_at.member(key); }
    const Json* find(std::string_view key) const {
        const auto it = m_object.find(key);
        return it == m_object.end() ? nullptr : &*it;
    }
    const Json& required(std::string_view key, std::string_view expected) const {
        const Json* value = find(key);
        if (!value) m_reader.fail(at(key), "missing, " + std::string(expected));
        return *value;
    }

    std::int32_t int32(std::string_view key) const { return m_reader.int32(required(key, kExpectInt32), at(key)); }
    std::int32_t int32Or(std::string_view key, std::int32_t fallback) const {
        const Json* value = find(key);
        return value ? m_reader.int32(*value, at(key)) : fallback;
    }
    std::string text(std::string_view key) const { return m_reader.text(required(key, kExpectText), at(key)); }
    DesignPoint point(std::string_view key) const { return m_reader.point(required(key, kExpectPoint), at(key)); }
    // An optional list: nullptr when absent.
    const Json* list(std::string_view key) const {
        const Json* value = find(key);
        if (value && !value->is_array()) m_reader.fail(at(key), kExpectArray);
        return value;
    }

private:
    const DescriptionReader& m_reader;
    const Json& m_object;
    const JsonPath& m_at;
};

void DescriptionReader::readTopValue(TopKey key, const Json& value) {
    const JsonPath root = JsonPath::Root();
    const JsonPath at = root.member(TopKeyName(key));
    if (key == TopKey::DesignFile) {
        m_design.designFile = text(value, at);
        m_hasDesignFile = true;
    } else if (key == TopKey::RelativeOrigin) {
        m_design.relativeOrigin = point(value, at);
    }
}

void DescriptionReader::readListElement(TopKey key, std::size_t index, const Json& value) {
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

void DescriptionReader::readLayer(const Json& value, const JsonPath& at) {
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

void DescriptionReader::readPadStyle(const Json& value, const JsonPath& at) {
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

DesignItem DescriptionReader::readItem(const Json& value, const JsonPath& at, bool freeItem) {
    const Fields f(*this, value, at);
    const std::string_view kFreeTypes = R"(expected "line", "arc", "polygon", "pad", "attribute" or "other")";
    const std::string_view kComponentTypes = R"(expected "line", "arc", "polygon" or "other")";
    const std::string_view expectedType = freeItem ? kFreeTypes : kComponentTypes;
    const Json& typeValue = f.required("type", expectedType);
    if (!typeValue.is_string()) fail(f.at("type"), expectedType);
    const std::string& type = typeValue.get_ref<const std::string&>();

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
        const Json& points = f.required("points", kExpectArray);
        if (!points.is_array()) fail(f.at("points"), kExpectArray);
        const JsonPath pointsAt = f.at("points");
        polygon.points.begin = static_cast<std::uint32_t>(m_design.polygonPoints.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const DesignPoint p = point(points[i], pointsAt.element(i));
            if (i == 0) {
                polygon.cornerX1 = polygon.cornerX2 = p.x;
                polygon.cornerY1 = polygon.cornerY2 = p.y;
            }
            polygon.cornerX1 = std::min(polygon.cornerX1, p.x);
            polygon.cornerY1 = std::min(polygon.cornerY1, p.y);
            polygon.cornerX2 = std::max(polygon.cornerX2, p.x);
            polygon.cornerY2 = std::max(polygon.cornerY2, p.y);
            m_design.polygonPoints.push_back(p);
        }
        polygon.points.count = static_cast<std::uint32_t>(points.size());
        if (const Json* corners = f.find("corners")) {
            std::array<std::int32_t, 4> c{};
            bool ok = corners->is_array() && corners->size() == 4;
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
        DesignAttribute attribute{f.text("name"), f.text("value")};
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

void DescriptionReader::readComponent(const Json& value, const JsonPath& at) {
    const Fields f(*this, value, at);
    f.allowOnly({"refDes", "type", "pattern", "at", "rotation", "flipped", "attributes", "pads", "items"});
    DesignComponent component;
    component.refDes = f.text("refDes");
    component.compType = f.text("type");
    component.patternName = f.text("pattern");
    component.origin = f.point("at");
    component.rotationTenths = f.int32Or("rotation", 0);
    component.isFlipped = f.int32Or("flipped", 0);
    if (component.isFlipped != 0 && component.isFlipped != 1) fail(f.at("flipped"), "expected 0 (top) or 1 (bottom)");

    component.attributes.begin = static_cast<std::uint32_t>(m_design.attributes.size());
    if (const Json* attributes = f.list("attributes")) {
        const JsonPath listAt = f.at("attributes");
        for (std::size_t i = 0; i < attributes->size(); ++i) {
            const JsonPath entryAt = listAt.element(i);
            const Fields a(*this, (*attributes)[i], entryAt);
            a.allowOnly({"name", "value"});
            DesignAttribute attribute{a.text("name"), a.text("value")};
            m_design.attributes.push_back(std::move(attribute));
        }
    }
    component.attributes.count = static_cast<std::uint32_t>(m_design.attributes.size()) - component.attributes.begin;

    component.pads.begin = static_cast<std::uint32_t>(m_design.pads.size());
    if (const Json* pads = f.list("pads")) {
        const JsonPath listAt = f.at("pads");
        for (std::size_t i = 0; i < pads->size(); ++i) {
            const JsonPath entryAt = listAt.element(i);
            const Fields p(*this, (*pads)[i], entryAt);
            p.allowOnly({"style", "at", "pin"});
            DesignPad pad;
            pad.styleId = p.int32("style");
            pad.at = p.point("at");
            pad.pinNumber = p.int32("pin");
            m_design.pads.push_back(pad);
        }
    }
    component.pads.count = static_cast<std::uint32_t>(m_design.pads.size()) - component.pads.begin;

    component.items.begin = static_cast<std::uint32_t>(m_design.componentItems.size());
    if (const Json* items = f.list("items")) {
        const JsonPath listAt = f.at("items");
        for (std::size_t i = 0; i < items->size(); ++i) {
            m_design.componentItems.push_back(readItem((*items)[i], listAt.element(i), false));
        }
    }
    component.items.count = static_cast<std::uint32_t>(m_design.componentItems.size()) - component.items.begin;

    const auto index = static_cast<std::uint32_t>(m_design.components.size());
    if (const auto [it, added] = m_design.componentByRefDes.emplace(RefDesKey(component.refDes), index); !added) {
        fail(f.at("refDes"),
             Quoted(component.refDes) + " already used by components[" + std::to_string(it->second) + "]");
    }
    m_design.components.push_back(std::move(component));
}

void DescriptionReader::readSelection(const Json& value, const JsonPath& at, std::size_t index) {
    const Fields f(*this, value, at);
    f.allowOnly({"component", "item"});
    const Json* component = f.find("component");
    const Json* item = f.find("item");
    if ((component == nullptr) == (item == nullptr)) {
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

void DescriptionReader::readStatus(const Json& value, const JsonPath& at, std::size_t index) {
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
            const auto it = m_design.componentByRefDes.find(RefDesKey(pending.refDes));
            if (it == m_design.componentByRefDes.end()) {
                fail(entryAt.member("component"), "no component " + Quoted(pending.refDes));
            }
            selection.index = it->second;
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

// Receives the parser's events and hands the description over to the reader one piece at a
// time: each element of a top-level list, and each other top-level value, is built as a JSON
// value of its own, read, and dropped. So even a description of a million pads never exists
// as one JSON tree. Objects with a repeated key are refused here, as the tree would keep only
// one of them.
class DescriptionEvents {
public:
    explicit DescriptionEvents(DescriptionReader& reader, std::string_view text) : m_reader(reader), m_text(text) {}

    bool null() { return scalar(Json(nullptr)); }
    bool boolean(bool value) { return scalar(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return scalar(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(Json(value)); }
    bool string(Json::string_t& value) { return scalar(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return scalar(Json()); }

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
        return open(Json::object());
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
        return open(Json::array());
    }
    bool key(Json::string_t& key) {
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
        Json& object = *m_stack.back();
        if (object.contains(key)) m_reader.failAt(pathOfOpenValue() + "." + key, "duplicate key");
        m_key = std::move(key);
        return true;
    }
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
    bool parse_error(std::size_t position, const std::string&, const Json::exception& error) {
        throw DesignError(syntaxMessage(position, error.what()));
    }

private:
    enum class State : std::uint8_t { BeforeTop, InTop, AtTopValue, InList, InValue, Done };

    bool scalar(Json&& value) {
        switch (m_state) {
            case State::BeforeTop:
                m_reader.failAt("top level", kExpectObject);
            case State::InList:
                failElement(kExpectObject);
            case State::AtTopValue:
                if (IsList(m_topKey)) failTop(kExpectArray);
                m_reader.readTopValue(m_topKey, value);
                m_state = State::InTop;
                return true;
            default:
                break;
        }
        add(std::move(value));
        return true;
    }

    Json* add(Json&& value) {
        if (m_stack.empty()) {
            m_value = std::move(value);
            return &m_value;
        }
        Json& parent = *m_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& member = parent[m_key];  // a new key: key() refused repeated ones
        member = std::move(value);
        return &member;
    }

    bool open(Json&& container) {
        if (m_state != State::InValue) {
            m_outerState = m_state;
            m_state = State::InValue;
        }
        m_stack.push_back(add(std::move(container)));
        return true;
    }

    bool close() {
        m_stack.pop_back();
        if (!m_stack.empty()) return true;
        if (m_outerState == State::InList) {
            m_reader.readListElement(m_topKey, m_listIndex++, m_value);
            m_state = State::InList;
        } else {
            m_reader.readTopValue(m_topKey, m_value);
            m_state = State::InTop;
        }
        m_value = Json();
        return true;
    }

    [[noreturn]] void failTop(std::string_view what) { m_reader.failAt(TopKeyName(m_topKey), what); }
    [[noreturn]] void failElement(std::string_view what) {
        m_reader.failAt(std::string(TopKeyName(m_topKey)) + "[" + std::to_string(m_listIndex) + "]", what);
    }

    // The place of the innermost value being built, e.g. components[3].pads[0].
    std::string pathOfOpenValue() const {
        std::string out(TopKeyName(m_topKey));
        if (m_outerState == State::InList) out += "[" + std::to_string(m_listIndex) + "]";
        for (std::size_t i = 1; i < m_stack.size(); ++i) {
            const Json& parent = *m_stack[i - 1];
            if (parent.is_array()) {
                out += "[" + std::to_string(parent.size() - 1) + "]";
            } else {
                out += "." + std::prev(parent.end()).key();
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
    Json m_value;
    std::vector<Json*> m_stack;
    std::string m_key;
};

}  // namespace

Design ParseDesignDescription(std::string_view text, std::string_view name) {
    DescriptionReader reader(name);
    DescriptionEvents events(reader, text);
    Json::sax_parse(text.data(), text.data() + text.size(), &events);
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
    text.resize(sizeError ? 0 : static_cast<std::size_t>(size));
    std::size_t length = std::fread(text.data(), 1, text.size(), file.get());
    while (length == text.size() && !std::ferror(file.get()) && !std::feof(file.get())) {
        text.resize(text.size() + (std::size_t(1) << 16));
        length += std::fread(text.data() + length, 1, text.size() - length, file.get());
    }
    if (std::ferror(file.get())) throw cannotRead(errno);
    text.resize(length);
    return text;
}

Design LoadDesignDescription(const std::string& path) { return ParseDesignDescription(ReadDesignFile(path), path); }

}  // namespace corvane
