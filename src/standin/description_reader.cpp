/*
 * Checks JSON values and appends what they describe to the vectors of one Design, stopping at the
 * first fault with a thrown DesignError. Elements of the top-level lists come through
 * readListElement, single values through readTopValue. The lists nested in polygons and components
 * take another path: readStreamedElement has put their elements into shared vectors before the
 * enclosing object is read, and that object then only takes over their index range through
 * streamedEntries. Selection entries may name things that come later, so they wait until finish,
 * which resolves them and gives the design away; the reader is not meant to be used after that.
 */
#include "standin/description_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "standin/description_messages.h"
#include "standin/design_loader.h"

namespace corvane::loader {
namespace {

// The members of one JSON object, each read by name.
class Fields {
public:
    // Keeps references to the reader and the path, so a Fields must not outlive either; the
    // functions here use it as a local.
    Fields(const DescriptionReader& reader, Shape shape, const JsonValue& object, const JsonPath& at)
        : m_reader(reader), m_shape(shape), m_object(object), m_at(at) {
        // fail throws, so no Fields exists over a value that is not an object, and the lookups
        // need not test for it again.
        if (!object.isObject()) reader.fail(at, kExpectObject);
    }

    // Stops at the first key, in file order, that the object of this form does not have.
    void allowOnly(std::uint8_t form = kAnyForm) const {
        for (const JsonValue member : m_object) {
            if (!HasMember(m_shape, form, member.key())) m_reader.fail(m_at.member(member.key()), kUnknownKey);
        }
    }

    // The path returned points at m_at and only views `key`, so both must live until the path has
    // been used. Literals and the keys of the object do.
    JsonPath at(std::string_view key) const { return m_at.member(key); }
    std::optional<JsonValue> find(std::string_view key) const { return m_object.find(key); }
    // `expected` is used only when the key is absent, as in "missing, expected a 32-bit integer";
    // the kind of a present value is for the caller to check. fail does not return, so the
    // dereference is reached only with a value.
    JsonValue required(std::string_view key, std::string_view expected) const {
        const std::optional<JsonValue> value = find(key);
        if (!value) m_reader.fail(at(key), Missing(expected));
        return *value;
    }

    std::int32_t int32(std::string_view key) const { return m_reader.int32(required(key, kExpectInt32), at(key)); }
    // The fallback is for an absent key only. A value that is there but is not a 32-bit integer is
    // refused, not replaced.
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
    const Shape m_shape;
    const JsonValue m_object;
    const JsonPath& m_at;
};

}  // namespace

// The path becomes text only here, so a value that passes its checks costs no string for its
// place.
void DescriptionReader::fail(const JsonPath& at, std::string_view what) const {
    throw DesignError(PlacedMessage(m_design.sourceName, at.text(), what));
}

// Takes a place that is already text, for faults that have no JsonPath.
void DescriptionReader::failAt(std::string_view place, std::string_view what) const {
    throw DesignError(PlacedMessage(m_design.sourceName, place, what));
}

std::int32_t DescriptionReader::int32(const JsonValue& value, const JsonPath& at) const {
    std::int32_t out = 0;
    if (!ToInt32(value, out)) fail(at, kExpectInt32);
    return out;
}

std::string DescriptionReader::text(const JsonValue& value, const JsonPath& at) const {
    if (!value.isString()) fail(at, kExpectText);
    // A NUL and what follows go into the record's field as bytes, as the editor's may hold
    // them; the program reads a field up to its first NUL.
    return std::string(value.text());
}

DesignPoint DescriptionReader::point(const JsonValue& value, const JsonPath& at) const {
    DesignPoint p;
    // The size is tested before the elements are touched, and it must match exactly: [1, 2, 3] is
    // refused as well as [1]. p may be half filled at a refusal, but fail throws and it is lost.
    if (!value.isArray() || value.size() != 2 || !ToInt32(value[0], p.x) || !ToInt32(value[1], p.y)) {
        fail(at, kExpectPoint);
    }
    return p;
}

void DescriptionReader::readTopValue(TopKey key, const JsonValue& value) {
    const JsonPath root = JsonPath::Root();
    const JsonPath at = root.member(TopKeyName(key));
    if (key == TopKey::DesignFile) {
        m_design.designFile = text(value, at);
        // A flag rather than a test for an empty name, so that finish can tell a designFile given
        // as "" from one left out.
        m_hasDesignFile = true;
    } else if (key == TopKey::RelativeOrigin) {
        m_design.relativeOrigin = point(value, at);
    }
}

void DescriptionReader::readListElement(TopKey key, std::size_t index, const JsonValue& value) {
    // Each JsonPath points at its parent, so root and list are named locals that live as long as
    // `at`. Built in one chained expression, `at` would point at destroyed temporaries.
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
            // Selections and statuses need their index later: one for a message given at the end
            // of reading, the other to name the earlier entry of a duplicate.
            readSelection(value, at, index);
            break;
        case TopKey::Statuses:
            readStatus(value, at, index);
            break;
        // These two are single values, which readTopValue takes; they have no elements to read.
        case TopKey::DesignFile:
        case TopKey::RelativeOrigin:
            break;
    }
}

void DescriptionReader::readLayer(const JsonValue& value, const JsonPath& at) {
    const Fields f(*this, Shape::Layer, value, at);
    f.allowOnly();
    DesignLayer layer;
    layer.id = f.int32("id");
    layer.name = f.text("name");
    // The place the layer will get. Both maps store it before the layer is appended, so nothing
    // may be added to the vector between here and the push_back.
    const auto index = static_cast<std::uint32_t>(m_design.layers.size());
    // emplace leaves an existing entry alone, so on a duplicate it->second is the first holder: if
    // layers[0] and layers[2] both have id 7, the message for the latter reads "7 already used by
    // layers[0]".
    if (const auto [it, added] = m_design.layerById.emplace(layer.id, index); !added) {
        fail(f.at("id"), AlreadyUsed(std::to_string(layer.id), "layers", it->second));
    }
    if (const auto [it, added] = m_design.layerByName.emplace(layer.name, index); !added) {
        fail(f.at("name"), AlreadyUsed(Quoted(layer.name), "layers", it->second));
    }
    // The move comes last because the messages above still read the name.
    m_design.layers.push_back(std::move(layer));
}

void DescriptionReader::readPadStyle(const JsonValue& value, const JsonPath& at) {
    const Fields f(*this, Shape::PadStyle, value, at);
    f.allowOnly();
    DesignPadStyle style;
    style.id = f.int32("id");
    style.name = f.text("name");
    style.holeDiameter = f.int32("holeDiameter");
    style.type = f.int32Or("type", 0);
    style.shapeType = f.int32Or("shapeType", 0);
    const auto index = static_cast<std::uint32_t>(m_design.padStyles.size());
    // Only the id has to be unique; two styles may share a name, unlike layers.
    if (const auto [it, added] = m_design.padStyleById.emplace(style.id, index); !added) {
        fail(f.at("id"), AlreadyUsed(std::to_string(style.id), "padStyles", it->second));
    }
    m_design.padStyles.push_back(std::move(style));
}

// Serves free items and the items of components. Lines, arcs and pads are stored in the item
// itself, while polygons and attributes go into vectors of the design and the item keeps their
// index. Without `freeItem`, "pad" and "attribute" are refused, so reading a component's items
// adds nothing to the design's attributes or pads.
DesignItem DescriptionReader::readItem(const JsonValue& value, const JsonPath& at, bool freeItem) {
    const Fields f(*this, Shape::Item, value, at);
    const std::string_view expectedType = freeItem ? kExpectFreeItemType : kExpectComponentItemType;
    // The type has to be known before the keys can be checked, as each type allows its own set; so
    // allowOnly is called in each branch and not at the top.
    const JsonValue typeValue = f.required("type", expectedType);
    if (!typeValue.isString()) fail(f.at("type"), expectedType);
    const std::string_view type = typeValue.text();

    DesignItem item;
    if (type == "line") {
        f.allowOnly(kLineForm);
        item.itemType = kItemLine;
        item.layerId = f.int32("layer");
        // Braces evaluate from left to right, so when both points are bad the message is about
        // "start".
        item.data = DesignLine{f.point("start"), f.point("end")};
    } else if (type == "arc") {
        f.allowOnly(kArcForm);
        item.itemType = kItemArc;
        item.layerId = f.int32("layer");
        DesignArc arc;
        arc.center = f.point("center");
        arc.radius = f.int32("radius");
        arc.startAngleTenths = f.int32("startAngle");
        arc.endAngleTenths = f.int32("endAngle");
        item.data = arc;
    } else if (type == "polygon") {
        f.allowOnly(kPolygonForm);
        item.itemType = kItemPolygon;
        item.layerId = f.int32("layer");
        DesignPolygon polygon;
        polygon.kind = f.int32("kind");
        const JsonValue points = f.required("points", kExpectArray);
        if (!points.isArray()) fail(f.at("points"), kExpectArray);
        // The array check above must come first, as the streamed list is dereferenced without a
        // test. Its elements are already in polygonPoints, and only the range and the bounds are
        // taken from it.
        const StreamedList& read = *points.streamed();
        polygon.points = streamedEntries(points);
        // An empty points list is accepted. Its low and high were never set from a point, so the
        // corners keep the defaults of DesignPolygon.
        if (read.count > 0) {
            polygon.cornerX1 = read.low.x;
            polygon.cornerY1 = read.low.y;
            polygon.cornerX2 = read.high.x;
            polygon.cornerY2 = read.high.y;
        }
        // Given corners replace the bounds worked out from the points. They are neither compared
        // with the points nor put in order: [10, 10, 0, 0] is stored just so.
        if (const std::optional<JsonValue> corners = f.find("corners")) {
            std::array<std::int32_t, 4> c{};
            bool ok = corners->isArray() && corners->size() == 4;
            // `ok` is tested before each access, so a wrong kind or size is never indexed and the
            // loop ends at the first bad number.
            for (std::size_t i = 0; ok && i < 4; ++i) ok = ToInt32((*corners)[i], c[i]);
            if (!ok) fail(f.at("corners"), kExpectCorners);
            polygon.cornerX1 = c[0];
            polygon.cornerY1 = c[1];
            polygon.cornerX2 = c[2];
            polygon.cornerY2 = c[3];
        }
        // The index is the size before the append, so this line must stay ahead of the push_back.
        item.data = PolygonRef{static_cast<std::uint32_t>(m_design.polygons.size())};
        m_design.polygons.push_back(polygon);
    } else if (type == "pad" && freeItem) {
        f.allowOnly(kPadForm);
        item.itemType = kItemPad;
        // The layer may be left out only for a pad, and is then 0.
        item.layerId = f.int32Or("layer", 0);
        DesignPad pad;
        pad.styleId = f.int32("style");
        pad.at = f.point("at");
        pad.pinNumber = f.int32("pin");
        item.data = pad;
    } else if (type == "attribute" && freeItem) {
        f.allowOnly(kAttributeForm);
        item.itemType = kItemAttribute;
        item.layerId = f.int32("layer");
        DesignAttribute attribute{AttributeNameNumber(m_design, f.text("name")), f.text("value")};
        item.data = AttributeRef{static_cast<std::uint32_t>(m_design.attributes.size())};
        m_design.attributes.push_back(std::move(attribute));
    } else if (type == "other") {
        f.allowOnly(kOtherForm);
        item.layerId = f.int32("layer");
        item.itemType = f.int32("itemType");
        // The codes of items that have their own form, and that of components, may not come in as
        // "other": such an item would carry the code without the data that belongs to it. fail
        // throws, so control does not fall through to default.
        switch (item.itemType) {
            case kItemPad:
            case kItemLine:
            case kItemArc:
            case kItemPolygon:
            case kItemComponent:
            case kItemAttribute:
                fail(f.at("itemType"), kExpectOtherItemType);
            default:
                break;
        }
    } else {
        // A "pad" or "attribute" inside a component also ends here, and expectedType then lists
        // only the types a component may hold.
        fail(f.at("type"), expectedType);
    }
    return item;
}

void DescriptionReader::readComponent(const JsonValue& value, const JsonPath& at) {
    const Fields f(*this, Shape::Component, value, at);
    f.allowOnly();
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
    // The component is appended first because add gets only its index and the vector. `component`
    // is moved from after this, so the message below reads the refDes from the vector.
    m_design.components.push_back(std::move(component));
    if (const std::optional<std::uint32_t> owner = m_design.componentByRefDes.add(index, m_design.components)) {
        fail(f.at("refDes"), AlreadyUsed(Quoted(m_design.components[index].refDes), "components", *owner));
    }
}

// A refusal stored with the list is thrown only here, so faults the enclosing object finds
// earlier, such as an unknown key, are reported in its place. The value must be a streamed array;
// both callers check that it is an array first.
IndexRange DescriptionReader::streamedEntries(const JsonValue& list) {
    const StreamedList& read = *list.streamed();
    if (read.refusal) throw DesignError(*read.refusal);
    return IndexRange{read.begin, read.count};
}

// The range {begin, count} is right only if this is asked before the first element is read and
// nothing else is appended to the same vector until the last one. Shapes that are not streamed
// give 0.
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
            // The first point sets both bounds; otherwise the starting values of the list would
            // count as a point. The points (5, 1) and (2, 8) end with low (2, 1) and high (5, 8).
            if (list.count == 0) list.low = list.high = p;
            list.low = {std::min(list.low.x, p.x), std::min(list.low.y, p.y)};
            list.high = {std::max(list.high.x, p.x), std::max(list.high.y, p.y)};
            m_design.polygonPoints.push_back(p);
            break;
        }
        case Shape::Attributes: {
            const Fields a(*this, Shape::Attribute, value, at);
            a.allowOnly();
            DesignAttribute attribute{AttributeNameNumber(m_design, a.text("name")), a.text("value")};
            m_design.attributes.push_back(std::move(attribute));
            break;
        }
        case Shape::Pads: {
            const Fields p(*this, Shape::Pad, value, at);
            p.allowOnly();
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
    // Reached only after an element was appended, as a refusal throws and an unknown shape returns
    // above. The count thus equals the number of entries in the vector.
    ++list.count;
}

void DescriptionReader::readSelection(const JsonValue& value, const JsonPath& at, std::size_t index) {
    const Fields f(*this, Shape::Selection, value, at);
    f.allowOnly();
    const std::optional<JsonValue> component = f.find("component");
    const std::optional<JsonValue> item = f.find("item");
    // Equal means both keys or neither, and an entry must have exactly one.
    if (component.has_value() == item.has_value()) {
        fail(at, kExpectSelection);
    }
    PendingSelection entry;
    // The position in the description is kept so that a message at the end can still point to
    // selection[index].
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
    const Fields f(*this, Shape::Status, value, at);
    f.allowOnly();
    const std::string name = f.text("op");
    const std::optional<DbxOperation> operation = FindDbxOperation(name);
    if (!operation) fail(f.at("op"), kExpectOperation);
    ScriptedStatus scripted;
    scripted.operation = *operation;
    // With no "call" the default of ScriptedStatus stays. A written 0 is refused, because call 0
    // is the mark for every call.
    if (f.find("call")) {
        const std::int32_t call = f.int32("call");
        if (call < 1) fail(f.at("call"), kExpectCallNumber);
        scripted.call = static_cast<std::uint32_t>(call);
    }
    scripted.status = f.int32("status");

    // The operation goes above bit 32 and the call fills the lower 32 bits, so no two pairs share
    // a key: operation value 3 with call 2 gives 3 * 2^32 + 2 = 12884901890. The widening to 64
    // bits must come before the shift. Call 0 and call 2 of one operation have different keys, so
    // both entries may stand.
    const std::uint64_t key = (std::uint64_t(static_cast<std::uint8_t>(scripted.operation)) << 32) | scripted.call;
    if (const auto [it, added] = m_statusEntries.emplace(key, index); !added) {
        fail(at, AlreadyScripted(name, scripted.call, it->second));
    }
    m_design.statuses.push_back(scripted);
}

// Needs all items and components to have been read. Entries are resolved in the order they came,
// so the first bad one is reported.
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
            if (!component) fail(entryAt.member("component"), NoComponent(pending.refDes));
            selection.index = *component;
        } else {
            // Indexes count free items only, as those of components are in another vector. With 4
            // free items, 3 is accepted while 4 and -1 are refused.
            if (pending.item < 0 || static_cast<std::size_t>(pending.item) >= m_design.items.size()) {
                fail(entryAt.member("item"), NoItem(pending.item));
            }
            selection.index = static_cast<std::uint32_t>(pending.item);
        }
        m_design.selection.push_back(selection);
    }
}

Design DescriptionReader::finish() {
    // A description without a designFile takes the name it was read under.
    if (!m_hasDesignFile) m_design.designFile = m_design.sourceName;
    resolveSelection();
    // Runs once the lists are complete and the selection has resolved without a refusal.
    IndexLayerItems(m_design);
    // A member is not moved from implicitly on return; without std::move the whole design would be
    // copied.
    return std::move(m_design);
}

}  // namespace corvane::loader
