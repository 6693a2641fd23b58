/*
 * Builds and searches the look-ups over a design's flat vectors, which hold indexes into those
 * vectors instead of copies. Component keys go through a linear-probing table whose insertion,
 * search and growth all use the same hash and wrap-around step, so the components passed in must
 * be the ones the table was filled from, with their refDes unchanged. The rest numbers attribute
 * names, groups free items by layer with a counting sort, and finds repeated selections.
 */
#include "standin/design.h"

#include <functional>
#include <utility>

namespace corvane {
namespace {

std::size_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

}  // namespace

std::size_t ComponentIndex::slotOf(std::string_view key,
                                   const std::vector<DesignComponent>& components) const noexcept {
    const std::size_t mask = m_slots.size() - 1;
    // Ends only at a match or an empty slot, so the table must have slots and at least one of them
    // empty.
    for (std::size_t i = KeyHash(key) & mask;; i = (i + 1) & mask) {
        const std::uint32_t component = m_slots[i];
        if (component == kEmpty || RefDesKey(components[component].refDes) == key) return i;
    }
}

std::optional<std::uint32_t> ComponentIndex::find(std::string_view key,
                                                  const std::vector<DesignComponent>& components) const noexcept {
    // Before the first add there are no slots, and the mask in slotOf would wrap around.
    if (m_count == 0) return std::nullopt;
    const std::uint32_t component = m_slots[slotOf(key, components)];
    if (component == kEmpty) return std::nullopt;
    return component;
}

std::optional<std::uint32_t> ComponentIndex::add(std::uint32_t index, const std::vector<DesignComponent>& components) {
    // Must precede the slot look-up, since growing moves entries. With 16 slots, the ninth key
    // gives 2 * 9 = 18 > 16 and the table doubles to 32.
    if (2 * (m_count + 1) > m_slots.size()) grow(components);
    std::uint32_t& slot = m_slots[slotOf(RefDesKey(components[index].refDes), components)];
    if (slot != kEmpty) return slot;
    slot = index;
    ++m_count;
    return std::nullopt;
}

void ComponentIndex::grow(const std::vector<DesignComponent>& components) {
    const std::vector<std::uint32_t> old =
        std::exchange(m_slots, std::vector<std::uint32_t>(m_slots.empty() ? 16 : 2 * m_slots.size(), kEmpty));
    const std::size_t mask = m_slots.size() - 1;
    for (const std::uint32_t component : old) {
        if (component == kEmpty) continue;
        // Keys already in the table are distinct, so the first empty slot will do without
        // comparing texts.
        std::size_t i = KeyHash(RefDesKey(components[component].refDes)) & mask;
        while (m_slots[i] != kEmpty) i = (i + 1) & mask;
        m_slots[i] = component;
    }
}

std::uint32_t AttributeNameNumber(Design& design, std::string_view name) {
    if (const auto it = design.attributeNameIndex.find(name); it != design.attributeNameIndex.end()) return it->second;
    const auto number = static_cast<std::uint32_t>(design.attributeNames.size());
    design.attributeNames.emplace_back(name);
    design.attributeNameIndex.emplace(name, number);
    return number;
}

void IndexLayerItems(Design& design) {
    auto& ranges = design.layerItems;
    std::vector<std::int32_t> layersInOrder;
    for (const DesignItem& item : design.items) {
        // Relies on layerItems being empty at the start: a layer with a leftover count would never
        // get its run placed.
        if (ranges[item.layerId].count++ == 0) layersInOrder.push_back(item.layerId);
    }
    std::uint32_t next = 0;
    for (const std::int32_t layerId : layersInOrder) {
        IndexRange& range = ranges[layerId];
        range.begin = next;
        next += range.count;
        range.count = 0;  // counted again while the run fills
    }
    // Items on layers 3, 1, 3 give layer 3 the run at 0 and layer 1 the run at 2, so the order
    // becomes 0, 2, 1.
    design.layerItemOrder.resize(design.items.size());
    for (std::uint32_t i = 0; i < design.items.size(); ++i) {
        IndexRange& range = ranges[design.items[i].layerId];
        design.layerItemOrder[range.begin + range.count++] = i;
    }
}

std::optional<RepeatedSelection> FindRepeatedSelection(const std::vector<DesignSelection>& selection) {
    std::unordered_map<std::uint64_t, std::size_t> seen;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        // The kind sits above the 32 index bits, so component 5 (key 5) and item 5 (key 2^32 + 5)
        // stay distinct.
        const std::uint64_t key =
            (std::uint64_t{selection[i].kind == DesignSelection::Kind::Item} << 32) | selection[i].index;
        if (const auto [it, added] = seen.emplace(key, i); !added) return RepeatedSelection{it->second, i};
    }
    return std::nullopt;
}

}  // namespace corvane
