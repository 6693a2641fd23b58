/*
 * Answers the DBX calls from one design held in memory, by packing its entries into the caller's
 * byte records. A call first passes the script and then the connection check, most of them through
 * admit; only then is the design searched and the record zeroed and filled. List calls share two
 * templates: StartWalk writes the first entry and a cursor into the record, and ContinueWalk reads
 * that cursor back to find the next. So TOpenDesign must come first, and a First call must come
 * before its Next calls on the same record. Between calls the library itself keeps the session
 * number, the call counts, the selection and the component last answered with, which speeds up the
 * refDes look-ups that tend to follow.
 */
#include "standin/standin_library.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/text_cut.h"
#include "standin/design_loader.h"

namespace corvane {
namespace {

using Op = DbxOperation;
using wire::WriteI32;

// A design's texts are UTF-8: a text longer than its field is cut at the last whole character
// that fits, so that no file written from it ends in half a character. The editor's own texts
// are single bytes and are cut at the width.
void WriteText(WireByte* field, std::size_t width, std::string_view text) {
    // The qualified name matters: a plain WriteText here would call this function again instead of
    // the byte-level one.
    wire::WriteText(field, width, WholeCharacterPrefix(text, width));
}

// The context that TOpenDesign fills: a tag and the number of the session it opened.
constexpr std::int32_t kContextTag = 0x4E415453;
// Byte offsets of the two words in the context. TOpenDesign zeroes the rest, and isConnected reads
// only these two.
constexpr std::size_t kContextTagAt = 0;
constexpr std::size_t kContextSessionAt = 4;

// A walk's cursor: four words (tag, walk, key, position) in bytes of the record that the
// program neither reads nor sets. The key says which list: the layer id, the component's
// index or the polygon id; the position is the entry the record holds.
constexpr std::int32_t kCursorTag = 0x4B4C4157;
// Four words of four bytes each. In the component record the cursor takes bytes 668 to 683, which
// is the whole gap of 4 unread words, so a fifth cursor word would not fit there.
constexpr std::size_t kCursorSize = 16;
constexpr std::size_t kItemCursor = 9492;       // 24 unread words
constexpr std::size_t kComponentCursor = 668;   // 4 unread words
constexpr std::size_t kPadCursor = 116;         // 9 unread words
constexpr std::size_t kAttributeCursor = 1128;  // 21 unread words
constexpr std::size_t kPolyPointCursor = 276;   // 11 unread words
// A cursor that ran into a field would corrupt what the program reads, so the build stops if one
// reaches the next field or the end of its record. A change to a cursor offset or to the cursor's
// size has to keep these true.
static_assert(kComponentCursor + kCursorSize <= wire::kRotation);
static_assert(kPadCursor + kCursorSize <= wire::kPinBlock);
static_assert(kAttributeCursor + kCursorSize <= wire::kAttributeSize);
static_assert(kPolyPointCursor + kCursorSize <= wire::kPolyPointSize);

// The value is stored in the cursor, so it tells apart walks that share a record type and a cursor
// offset: an item record filled by a layer walk is refused by TGetNextCompItem. Numbering starts
// at 1, so a zeroed word names no walk.
enum class Walk : std::int32_t {
    LayerItems = 1,
    SelectedItems,
    Components,
    CompPads,
    CompItems,
    CompAttributes,
    PolyPoints,
};

// Must run after the record has been filled, because the fill functions zero the whole record and
// the cursor bytes with it. The unsigned position is stored as a signed word and cast back by
// ContinueWalk, which keeps its bits.
void WriteCursor(WireByte* at, Walk walk, std::int32_t key, std::uint32_t position) noexcept {
    WriteI32(at, kCursorTag);
    WriteI32(at + 4, static_cast<std::int32_t>(walk));
    WriteI32(at + 8, key);
    WriteI32(at + 12, static_cast<std::int32_t>(position));
}

// Answers a First call: the list's first entry, with a cursor on it, or 32163 when the list is
// empty. `fill` writes the whole record for an entry, given its index in the design's vector.
template <typename Fill>
DbxStatus StartWalk(WireByte* cursor, Walk walk, std::int32_t key, IndexRange list, Fill fill) noexcept {
    // Returns before anything is written, so an empty list leaves the record and any older cursor
    // in it untouched.
    if (list.count == 0) return kDbxNoMoreItems;
    // The index passed on is absolute in the design's vector, while the cursor holds a position
    // relative to the list, starting at 0. Filling comes first because it clears the cursor bytes.
    fill(list.begin);
    WriteCursor(cursor, walk, key, 0);
    return kDbxOk;
}

// Answers a Next call: the entry after the one the record's cursor is on, or 32163 after the
// last. `listOf` gives the list that a cursor key names, if there is one.
template <typename ListOf, typename Fill>
DbxStatus ContinueWalk(WireByte* cursor, Walk walk, ListOf listOf, Fill fill) noexcept {
    // A record that was zeroed, or filled by another kind of walk, fails here before its key and
    // position are used.
    if (wire::ReadI32(cursor) != kCursorTag || wire::ReadI32(cursor + 4) != static_cast<std::int32_t>(walk)) {
        return kDbxGetFirstNotCalled;
    }
    // Key and position are copied out now, since the fill below wipes them from the record.
    const std::int32_t key = wire::ReadI32(cursor + 8);
    const auto position = static_cast<std::uint32_t>(wire::ReadI32(cursor + 12));
    const std::optional<IndexRange> list = listOf(key);
    // The bytes were in the caller's hands, so key and position are checked against the design
    // again. A negative position turns into a very large unsigned one and fails the same
    // comparison, and an empty list refuses every position. This also covers a selection that was
    // replaced by a shorter one in the middle of a walk.
    if (!list || position >= list->count) return kDbxGetFirstNotCalled;
    const std::uint32_t next = position + 1;
    // At the end neither the record nor the cursor changes, so another Next call gives the same
    // answer. For a list with begin 10 and count 3, First fills entry 10, two Next calls fill 11
    // and 12, and the third finds next equal to 3 and stops.
    if (next == list->count) return kDbxNoMoreItems;
    fill(list->begin + next);
    WriteCursor(cursor, walk, key, next);
    return kDbxOk;
}

// Writes fields only and does not zero, because it serves two layouts: a component record of its
// own, and the component block inside an item record. The caller clears the whole record first.
void FillComponent(const DesignComponent& component, WireByte* w) noexcept {
    WriteText(w + wire::kRefDes, wire::kShortText, component.refDes);
    WriteText(w + wire::kCompType, wire::kShortText, component.compType);
    WriteText(w + wire::kPatternName, wire::kShortText, component.patternName);
    WriteI32(w + wire::kOriginX, component.origin.x);
    WriteI32(w + wire::kOriginY, component.origin.y);
    WriteI32(w + wire::kRotation, component.rotationTenths);
    WriteI32(w + wire::kIsFlipped, component.isFlipped);
}

// Offsets are relative to the pad data, so `w` is either the start of a pad record or the pad
// block of an item record, already zeroed by the caller.
void FillPad(const DesignPad& pad, WireByte* w) noexcept {
    WriteI32(w + wire::kStyleId, pad.styleId);
    WriteI32(w + wire::kPadX, pad.at.x);
    WriteI32(w + wire::kPadY, pad.at.y);
    WriteI32(w + wire::kPinNumber, pad.pinNumber);
}

// Works on an attribute record or on the attribute block of an item record, zeroed beforehand. The
// name is found through the design, which is why the design is passed along with the attribute.
void FillAttribute(const Design& design, const DesignAttribute& attribute, WireByte* w) noexcept {
    WriteText(w + wire::kAttrName, wire::kShortText, AttributeName(design, attribute));
    WriteText(w + wire::kAttrValue, wire::kMediumText, attribute.value);
}

// Session numbers are unique across libraries, so no context opens another library.
std::uint32_t NewSession() noexcept {
    // One counter for the whole process, atomic because libraries on different threads may open at
    // the same time.
    static std::atomic<std::uint32_t> last{0};
    // Zero means "not connected" in m_session, so the loop takes another number when the counter
    // wraps round to 0.
    std::uint32_t session = 0;
    while (session == 0) session = ++last;
    return session;
}

}  // namespace

// The argument has been moved from once the body runs, so everything below reads m_design. The
// components must not change afterwards: m_ownsRefDes and m_lastComponent refer to them by index.
StandinLibrary::StandinLibrary(Design design) : m_design(std::move(design)) {
    for (const ScriptedStatus& s : m_design.statuses) {
        // One list per operation, indexed by the enum's value, so scripted looks only at entries
        // for the call being made.
        m_script[static_cast<std::size_t>(s.operation)].emplace_back(s.call, s.status);
    }
    // Pairs sort by call number first. The binary search in scripted needs that order, and it puts
    // an entry for every call, number 0, at the front.
    for (auto& entries : m_script) std::sort(entries.begin(), entries.end());
    // Two components may share a refDes (a KiCad board allows it); the index names the first.
    m_ownsRefDes.assign(m_design.components.size(), false);
    for (std::uint32_t i = 0; i < m_design.components.size(); ++i) {
        // If components 3 and 7 are both "R1" and the index leads to 3, entry 7 stays false.
        // findComponent then does not take its shortcut for 7, and "R1" gives 3 whatever walk came
        // before.
        m_ownsRefDes[i] = findComponentByKey(RefDesKey(m_design.components[i].refDes)) == i;
    }
}

// The new selection is built apart and assigned only after both checks, so a throw leaves the old
// one in place. Names go through the refDes index, so where components share a refDes only the one
// the index leads to can be selected here.
void StandinLibrary::setSelectedComponents(const std::vector<std::string>& refDes) {
    std::vector<DesignSelection> selection;
    selection.reserve(refDes.size());
    for (const std::string& r : refDes) {
        const std::optional<std::uint32_t> component = findComponentByKey(RefDesKey(r));
        if (!component) throw DesignError(m_design.sourceName + ": selection: no component \"" + r + "\"");
        selection.push_back({DesignSelection::Kind::Component, *component});
    }
    // The selection has one entry per name in the same order, so the repeat's index also finds the
    // name to report.
    if (const auto repeated = FindRepeatedSelection(selection)) {
        throw DesignError(m_design.sourceName + ": selection: \"" + refDes[repeated->repeat] + "\" is selected twice");
    }
    m_design.selection = std::move(selection);
}

// Call this exactly once per library call, before any other check: each run advances the count,
// and refused calls must count too or later script entries would hit the wrong call.
std::optional<DbxStatus> StandinLibrary::scripted(DbxOperation operation) noexcept {
    const auto i = static_cast<std::size_t>(operation);
    // Counted before use, so the first call is number 1 and 0 stays free to mean every call.
    const std::uint64_t call = ++m_calls[i];
    const auto& entries = m_script[i];
    if (entries.empty()) return std::nullopt;
    // Script entries hold 32-bit call numbers while the count has 64 bits. Without this test the
    // cast would wrap and a very late call would match an early entry again; past the limit only
    // an entry for every call applies.
    if (call <= std::numeric_limits<std::uint32_t>::max()) {
        // Finds the first entry not below this call, which may belong to a later one, hence the
        // equality test after it. With entries for 0 and 3, call 2 lands on 3 and falls back to 0,
        // call 3 takes its own entry, and call 4 reaches the end and falls back to 0.
        const auto it = std::lower_bound(entries.begin(), entries.end(), static_cast<std::uint32_t>(call),
                                         [](const auto& entry, std::uint32_t n) { return entry.first < n; });
        if (it != entries.end() && it->first == call) return it->second;
    }
    // An entry for this very call comes before one for every call.
    if (entries.front().first == 0) return entries.front().second;
    return std::nullopt;
}

bool StandinLibrary::isConnected(const WireByte* context) const noexcept {
    // The null test has to come first, as the later terms read from the context. A context kept
    // from a closed session fails even after a new open, because the new session has another
    // number.
    return context && m_session != 0 && wire::ReadI32(context + kContextTagAt) == kContextTag &&
           static_cast<std::uint32_t>(wire::ReadI32(context + kContextSessionAt)) == m_session;
}

std::optional<DbxStatus> StandinLibrary::admit(DbxOperation operation, const WireByte* context,
                                               const void* record) noexcept {
    // The order decides which status wins when several apply: a scripted one hides a bad context,
    // and a bad context hides a missing record.
    if (const auto status = scripted(operation)) return status;
    if (!isConnected(context)) return kDbxNoConnection;
    if (!record) return kDbxBadInput;
    return std::nullopt;
}

void StandinLibrary::fillItem(const DesignItem& item, WireByte* w) const noexcept {
    // Clears the whole record, including the cursor bytes and any block left from an entry of
    // another type, so a reused record shows only the current item.
    std::memset(w, 0, wire::kItemSize);
    WriteI32(w + wire::kItemType, item.itemType);
    // The kind of data held decides which block is written, while the type word comes from the
    // item itself. Lines, arcs and polygons carry the item's layer in their block; pads and
    // attributes are written without it.
    if (const auto* line = std::get_if<DesignLine>(&item.data)) {
        WireByte* block = w + wire::kLineBlock;
        WriteI32(block + wire::kLineStartX, line->start.x);
        WriteI32(block + wire::kLineStartY, line->start.y);
        WriteI32(block + wire::kLineEndX, line->end.x);
        WriteI32(block + wire::kLineEndY, line->end.y);
        WriteI32(block + wire::kLineLayerId, item.layerId);
    } else if (const auto* arc = std::get_if<DesignArc>(&item.data)) {
        WireByte* block = w + wire::kArcBlock;
        WriteI32(block + wire::kArcRadius, arc->radius);
        WriteI32(block + wire::kArcCenterX, arc->center.x);
        WriteI32(block + wire::kArcCenterY, arc->center.y);
        WriteI32(block + wire::kArcStartAngle, arc->startAngleTenths);
        WriteI32(block + wire::kArcEndAngle, arc->endAngleTenths);
        WriteI32(block + wire::kArcLayerId, item.layerId);
    } else if (const auto* polygonRef = std::get_if<PolygonRef>(&item.data)) {
        const DesignPolygon& polygon = m_design.polygons[polygonRef->polygon];
        WireByte* block = w + wire::kPolygonBlock;
        // Polygon ids on the wire are the index plus 1, so polygons[0] is reported as 1.
        // PolygonPoints takes the 1 off again, and the two must stay in step.
        WriteI32(block + wire::kPolygonId, static_cast<std::int32_t>(polygonRef->polygon + 1));
        WriteI32(block + wire::kPolygonKind, polygon.kind);
        WriteI32(block + wire::kPolygonCornerX1, polygon.cornerX1);
        WriteI32(block + wire::kPolygonCornerY1, polygon.cornerY1);
        WriteI32(block + wire::kPolygonCornerX2, polygon.cornerX2);
        WriteI32(block + wire::kPolygonCornerY2, polygon.cornerY2);
        WriteI32(block + wire::kPolygonLayerId, item.layerId);
    } else if (const auto* pad = std::get_if<DesignPad>(&item.data)) {
        FillPad(*pad, w + wire::kPadBlock);
    } else if (const auto* attributeRef = std::get_if<AttributeRef>(&item.data)) {
        FillAttribute(m_design, m_design.attributes[attributeRef->attribute], w + wire::kAttributeBlock);
    }
}

void StandinLibrary::fillSelected(const DesignSelection& entry, WireByte* w) noexcept {
    // The index means different things by kind: a place in the design's items here, a place in its
    // components below.
    if (entry.kind == DesignSelection::Kind::Item) {
        fillItem(m_design.items[entry.index], w);
        return;
    }
    // Remembered so that a following call for this component's pads, items or attributes can skip
    // the index search. This is why the function is not const.
    m_lastComponent = entry.index;
    std::memset(w, 0, wire::kItemSize);
    WriteI32(w + wire::kItemType, kItemComponent);
    FillComponent(m_design.components[entry.index], w + wire::kComponentBlock);
}

// --- Connection ---------------------------------------------------------------------------

DbxStatus StandinLibrary::TOpenDesign(std::int32_t, std::int32_t, const char*, WireByte* context) noexcept {
    // Does not use admit, which would refuse the call for want of a connection that does not exist
    // yet.
    if (const auto status = scripted(Op::TOpenDesign)) return *status;
    if (!context) return kDbxBadInput;
    // The design file must fit its field with the NUL after it.
    if (m_design.designFile.size() >= wire::kShortText) return kDbxNameTooLong;
    // Opening again while connected hands out the same session number, so all contexts filled
    // since then stay valid together, and one TCloseDesign ends them all.
    if (m_session == 0) m_session = NewSession();
    std::memset(context, 0, wire::kContextSize);
    WriteI32(context + kContextTagAt, kContextTag);
    WriteI32(context + kContextSessionAt, static_cast<std::int32_t>(m_session));
    return kDbxOk;
}

DbxStatus StandinLibrary::TCloseDesign(WireByte* context, const char*) noexcept {
    if (const auto status = scripted(Op::TCloseDesign)) return *status;
    if (!isConnected(context)) return kDbxNoConnection;
    // The context's bytes are left alone; with no session number here, isConnected refuses it and
    // every copy of it.
    m_session = 0;
    return kDbxOk;
}

DbxStatus StandinLibrary::TGetDesignInfo(WireByte* context, WireByte* designInfo) noexcept {
    // admit has ruled out a null record by the time it returns nothing, so the body may write
    // without a test of its own. The other record calls rely on this too.
    if (const auto status = admit(Op::TGetDesignInfo, context, designInfo)) return *status;
    std::memset(designInfo, 0, wire::kDesignInfoSize);
    WriteText(designInfo + wire::kDesignFile, wire::kShortText, m_design.designFile);
    WriteI32(designInfo + wire::kRelOriginX, m_design.relativeOrigin.x);
    WriteI32(designInfo + wire::kRelOriginY, m_design.relativeOrigin.y);
    return kDbxOk;
}

// --- Layers -------------------------------------------------------------------------------

namespace {
void FillLayer(const DesignLayer& layer, WireByte* w) noexcept {
    std::memset(w, 0, wire::kLayerSize);
    WriteI32(w + wire::kLayerId, layer.id);
    WriteText(w + wire::kLayerName, wire::kShortText, layer.name);
}
}  // namespace

DbxStatus StandinLibrary::TGetLayerByName(WireByte* context, const char* layerName, WireByte* layer) noexcept {
    if (const auto status = admit(Op::TGetLayerByName, context, layer)) return *status;
    if (!layerName) return kDbxBadInput;
    // The view lets the map be searched without building a std::string, which could allocate and
    // throw inside a noexcept call.
    const auto it = m_design.layerByName.find(std::string_view(layerName));
    if (it == m_design.layerByName.end()) return kDbxLayerNotFound;
    FillLayer(m_design.layers[it->second], layer);
    return kDbxOk;
}

DbxStatus StandinLibrary::TGetLayerById(WireByte* context, std::int32_t layerId, WireByte* layer) noexcept {
    if (const auto status = admit(Op::TGetLayerById, context, layer)) return *status;
    const auto it = m_design.layerById.find(layerId);
    if (it == m_design.layerById.end()) return kDbxLayerNotFound;
    FillLayer(m_design.layers[it->second], layer);
    return kDbxOk;
}

// --- Free items of a layer ----------------------------------------------------------------

namespace {
// Nothing means a layer without an entry in the map, as opposed to an entry whose range is empty.
// The range counts places in layerItemOrder, which in turn holds indexes into the items.
std::optional<IndexRange> LayerItems(const Design& design, std::int32_t layerId) noexcept {
    const auto it = design.layerItems.find(layerId);
    if (it == design.layerItems.end()) return std::nullopt;
    return it->second;
}
}  // namespace

DbxStatus StandinLibrary::TGetFirstLayerItem(WireByte* context, std::int32_t layerId, WireByte* item) noexcept {
    if (const auto status = admit(Op::TGetFirstLayerItem, context, item)) return *status;
    // A layer without an entry is treated as an empty list, so the caller gets 32163 and not an
    // error about the layer. In the Next call the same absence means a bad cursor and gives 32145.
    return StartWalk(item + kItemCursor, Walk::LayerItems, layerId,
                     LayerItems(m_design, layerId).value_or(IndexRange{}),
                     [&](std::uint32_t i) { fillItem(m_design.items[m_design.layerItemOrder[i]], item); });
}

DbxStatus StandinLibrary::TGetNextLayerItem(WireByte* context, WireByte* item) noexcept {
    if (const auto status = admit(Op::TGetNextLayerItem, context, item)) return *status;
    return ContinueWalk(
        item + kItemCursor, Walk::LayerItems, [this](std::int32_t key) { return LayerItems(m_design, key); },
        [&](std::uint32_t i) { fillItem(m_design.items[m_design.layerItemOrder[i]], item); });
}

// --- Selection ----------------------------------------------------------------------------

namespace {
// Lists that belong to the whole design have no owner to name, so their cursors carry key 0. Any
// other key did not come from such a walk, and ContinueWalk then answers 32145.
std::optional<IndexRange> WholeList(std::int32_t key, std::size_t size) noexcept {
    if (key != 0) return std::nullopt;
    return IndexRange{0, static_cast<std::uint32_t>(size)};
}
}  // namespace

DbxStatus StandinLibrary::TGetFirstSelectedItem(WireByte* context, WireByte* item) noexcept {
    if (const auto status = admit(Op::TGetFirstSelectedItem, context, item)) return *status;
    // WholeList has a value for key 0 even when the size is 0, so it can be dereferenced here;
    // StartWalk deals with the empty list.
    return StartWalk(item + kItemCursor, Walk::SelectedItems, 0, *WholeList(0, m_design.selection.size()),
                     [&](std::uint32_t i) { fillSelected(m_design.selection[i], item); });
}

DbxStatus StandinLibrary::TGetNextSelectedItem(WireByte* context, WireByte* item) noexcept {
    if (const auto status = admit(Op::TGetNextSelectedItem, context, item)) return *status;
    // The size is taken at each call, so after setSelectedComponents a walk already under way goes
    // on by position in the new selection.
    return ContinueWalk(
        item + kItemCursor, Walk::SelectedItems,
        [this](std::int32_t key) { return WholeList(key, m_design.selection.size()); },
        [&](std::uint32_t i) { fillSelected(m_design.selection[i], item); });
}

// --- Components ---------------------------------------------------------------------------

void StandinLibrary::fillComponent(std::uint32_t index, WireByte* w) noexcept {
    // Noted for findComponent, as fillSelected does for a selected component. The pad, item and
    // attribute walks leave it alone, so it holds while the program goes through one component's
    // lists.
    m_lastComponent = index;
    std::memset(w, 0, wire::kComponentSize);
    FillComponent(m_design.components[index], w);
}

DbxStatus StandinLibrary::TGetFirstComponent(WireByte* context, WireByte* component) noexcept {
    if (const auto status = admit(Op::TGetFirstComponent, context, component)) return *status;
    return StartWalk(component + kComponentCursor, Walk::Components, 0, *WholeList(0, m_design.components.size()),
                     [&](std::uint32_t i) { fillComponent(i, component); });
}

DbxStatus StandinLibrary::TGetNextComponent(WireByte* context, WireByte* component) noexcept {
    if (const auto status = admit(Op::TGetNextComponent, context, component)) return *status;
    return ContinueWalk(
        component + kComponentCursor, Walk::Components,
        [this](std::int32_t key) { return WholeList(key, m_design.components.size()); },
        [&](std::uint32_t i) { fillComponent(i, component); });
}

// --- A component's pads, items and attributes ---------------------------------------------

namespace {
// The standalone pad record: zeroed here, because FillPad leaves the bytes between its fields as
// they are.
void FillPadRecord(const DesignPad& pad, WireByte* w) noexcept {
    std::memset(w, 0, wire::kPadSize);
    FillPad(pad, w);
}

void FillAttributeRecord(const Design& design, const DesignAttribute& attribute, WireByte* w) noexcept {
    std::memset(w, 0, wire::kAttributeSize);
    FillAttribute(design, attribute, w);
}
}  // namespace

namespace {
// The refDes argument as a key: read to the field's width at most.
std::string_view RefDesArgumentKey(const char* refDes) noexcept {
    // The search stops at the key width, so an argument that fills its field with no NUL is not
    // read past it. Such an argument, or a longer one, is compared by its first kRefDesKeyWidth
    // bytes.
    const void* nul = std::memchr(refDes, 0, kRefDesKeyWidth);
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - refDes) : kRefDesKeyWidth;
    return std::string_view(refDes, length);
}

// A component's list by the cursor key, which is the component's index.
template <IndexRange DesignComponent::*List>
std::optional<IndexRange> ComponentList(const Design& design, std::int32_t key) noexcept {
    // The key comes back from bytes in the caller's record, so it is checked before it is used as
    // an index.
    if (key < 0 || static_cast<std::size_t>(key) >= design.components.size()) return std::nullopt;
    return design.components[static_cast<std::size_t>(key)].*List;
}

// `List` is a pointer to member that picks the pads, items or attributes range, so one body serves
// the three walks. The matching Next call must use the same member and the same Walk value, or the
// cursor would be refused or read against another list.
template <IndexRange DesignComponent::*List, typename Fill>
DbxStatus StartComponentWalk(const Design& design, std::optional<std::uint32_t> c, WireByte* cursor, Walk walk,
                             Fill fill) noexcept {
    // An unknown refDes is told apart from a known component whose list is empty, for which
    // StartWalk answers 32163.
    if (!c) return kDbxComponentNotFound;
    return StartWalk(cursor, walk, static_cast<std::int32_t>(*c), design.components[*c].*List, fill);
}
}  // namespace

std::optional<std::uint32_t> StandinLibrary::findComponent(const char* refDes) noexcept {
    if (!refDes) return std::nullopt;
    const std::string_view key = RefDesArgumentKey(refDes);
    // The shortcut must give the same answer as the index. The refDes comparison alone is not
    // enough when two components share a name, so the remembered one must also be the one the
    // index leads to.
    if (m_lastComponent && m_ownsRefDes[*m_lastComponent] &&
        key == RefDesKey(m_design.components[*m_lastComponent].refDes)) {
        return m_lastComponent;
    }
    return findComponentByKey(key);
}

DbxStatus StandinLibrary::TGetFirstCompPad(WireByte* context, const char* refDes, WireByte* pad) noexcept {
    if (const auto status = admit(Op::TGetFirstCompPad, context, pad)) return *status;
    // The component is resolved to its index before the record is written, and the cursor keeps
    // that index, so the Next calls need no refDes.
    return StartComponentWalk<&DesignComponent::pads>(m_design, findComponent(refDes), pad + kPadCursor, Walk::CompPads,
                                                      [&](std::uint32_t i) { FillPadRecord(m_design.pads[i], pad); });
}

DbxStatus StandinLibrary::TGetNextCompPad(WireByte* context, WireByte* pad) noexcept {
    if (const auto status = admit(Op::TGetNextCompPad, context, pad)) return *status;
    return ContinueWalk(
        pad + kPadCursor, Walk::CompPads,
        [this](std::int32_t key) { return ComponentList<&DesignComponent::pads>(m_design, key); },
        [&](std::uint32_t i) { FillPadRecord(m_design.pads[i], pad); });
}

DbxStatus StandinLibrary::TGetFirstCompItem(WireByte* context, const char* refDes, WireByte* item) noexcept {
    if (const auto status = admit(Op::TGetFirstCompItem, context, item)) return *status;
    return StartComponentWalk<&DesignComponent::items>(
        m_design, findComponent(refDes), item + kItemCursor, Walk::CompItems,
        [&](std::uint32_t i) { fillItem(m_design.componentItems[i], item); });
}

DbxStatus StandinLibrary::TGetNextCompItem(WireByte* context, WireByte* item) noexcept {
    if (const auto status = admit(Op::TGetNextCompItem, context, item)) return *status;
    return ContinueWalk(
        item + kItemCursor, Walk::CompItems,
        [this](std::int32_t key) { return ComponentList<&DesignComponent::items>(m_design, key); },
        [&](std::uint32_t i) { fillItem(m_design.componentItems[i], item); });
}

DbxStatus StandinLibrary::TGetFirstCompAttribute(WireByte* context, const char* refDes, WireByte* attribute) noexcept {
    if (const auto status = admit(Op::TGetFirstCompAttribute, context, attribute)) return *status;
    return StartComponentWalk<&DesignComponent::attributes>(
        m_design, findComponent(refDes), attribute + kAttributeCursor, Walk::CompAttributes,
        [&](std::uint32_t i) { FillAttributeRecord(m_design, m_design.attributes[i], attribute); });
}

DbxStatus StandinLibrary::TGetNextCompAttribute(WireByte* context, WireByte* attribute) noexcept {
    if (const auto status = admit(Op::TGetNextCompAttribute, context, attribute)) return *status;
    return ContinueWalk(
        attribute + kAttributeCursor, Walk::CompAttributes,
        [this](std::int32_t key) { return ComponentList<&DesignComponent::attributes>(m_design, key); },
        [&](std::uint32_t i) { FillAttributeRecord(m_design, m_design.attributes[i], attribute); });
}

// --- Pad styles ---------------------------------------------------------------------------

DbxStatus StandinLibrary::TGetPadStyle(WireByte* context, std::int32_t styleId, WireByte* padStyle) noexcept {
    // The style id is the one FillPad writes into a pad, so a program goes from a pad to its style
    // with this call.
    if (const auto status = admit(Op::TGetPadStyle, context, padStyle)) return *status;
    const auto it = m_design.padStyleById.find(styleId);
    if (it == m_design.padStyleById.end()) return kDbxInvalidPadstyle;
    const DesignPadStyle& style = m_design.padStyles[it->second];
    std::memset(padStyle, 0, wire::kPadStyleSize);
    WriteText(padStyle + wire::kStyleName, wire::kShortText, style.name);
    WriteI32(padStyle + wire::kHoleDiameter, style.holeDiameter);
    WriteI32(padStyle + wire::kStyleType, style.type);
    return kDbxOk;
}

DbxStatus StandinLibrary::TGetPadShapeByLayer(WireByte* context, std::int32_t styleId, std::int32_t,
                                              WireByte* padShape) noexcept {
    // The layer argument is unnamed and unused: a style has one shape here, and the answer is the
    // same for whatever layer is asked.
    if (const auto status = admit(Op::TGetPadShapeByLayer, context, padShape)) return *status;
    const auto it = m_design.padStyleById.find(styleId);
    if (it == m_design.padStyleById.end()) return kDbxInvalidPadstyle;
    std::memset(padShape, 0, wire::kPadShapeSize);
    WriteI32(padShape + wire::kShapeType, m_design.padStyles[it->second].shapeType);
    return kDbxOk;
}

// --- Polygon vertices ---------------------------------------------------------------------

namespace {
std::optional<IndexRange> PolygonPoints(const Design& design, std::int32_t polygonId) noexcept {
    // Valid ids run from 1 to the number of polygons. With 3 polygons, id 3 reads polygons[2],
    // while 0 and 4 give nothing; testing for less than 1 first keeps a negative id from being
    // cast to a large unsigned number.
    if (polygonId < 1 || static_cast<std::size_t>(polygonId) > design.polygons.size()) return std::nullopt;
    return design.polygons[static_cast<std::size_t>(polygonId) - 1].points;
}

void FillPolyPoint(const DesignPoint& point, WireByte* w) noexcept {
    std::memset(w, 0, wire::kPolyPointSize);
    WriteI32(w + wire::kPolyPointX, point.x);
    WriteI32(w + wire::kPolyPointY, point.y);
}
}  // namespace

DbxStatus StandinLibrary::TGetFirstPolyPoint(WireByte* context, std::int32_t polygonId, WireByte* polyPoint) noexcept {
    if (const auto status = admit(Op::TGetFirstPolyPoint, context, polyPoint)) return *status;
    const std::optional<IndexRange> points = PolygonPoints(m_design, polygonId);
    // An id that names no polygon gets its own status, while a polygon without points goes on to
    // StartWalk and answers 32163.
    if (!points) return kDbxItemNotFound;
    return StartWalk(polyPoint + kPolyPointCursor, Walk::PolyPoints, polygonId, *points,
                     [&](std::uint32_t i) { FillPolyPoint(m_design.polygonPoints[i], polyPoint); });
}

DbxStatus StandinLibrary::TGetNextPolyPoint(WireByte* context, WireByte* polyPoint) noexcept {
    if (const auto status = admit(Op::TGetNextPolyPoint, context, polyPoint)) return *status;
    // The cursor key is the polygon id as the program passed it, counted from 1, so the same
    // PolygonPoints check serves both calls.
    return ContinueWalk(
        polyPoint + kPolyPointCursor, Walk::PolyPoints,
        [this](std::int32_t key) { return PolygonPoints(m_design, key); },
        [&](std::uint32_t i) { FillPolyPoint(m_design.polygonPoints[i], polyPoint); });
}

}  // namespace corvane
