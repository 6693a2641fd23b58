#include "standin/design.h"

namespace corvane {

void IndexLayerItems(Design& design) {
    auto& ranges = design.layerItems;
    std::vector<std::int32_t> layersInOrder;
    for (const DesignItem& item : design.items) {
        if (ranges[item.layerId].count++ == 0) layersInOrder.push_back(item.layerId);
    }
    std::uint32_t next = 0;
    for (const std::int32_t layerId : layersInOrder) {
        IndexRange& range = ranges[layerId];
        range.begin = next;
        next += range.count;
        range.count = 0;  // counted again while the run fills
    }
    design.layerItemOrder.resize(design.items.size());
    for (std::uint32_t i = 0; i < design.items.size(); ++i) {
        IndexRange& range = ranges[design.items[i].layerId];
        design.layerItemOrder[range.begin + range.count++] = i;
    }
}

std::optional<RepeatedSelection> FindRepeatedSelection(const std::vector<DesignSelection>& selection) {
    std::unordered_map<std::uint64_t, std::size_t> seen;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const std::uint64_t key =
            (std::uint64_t{selection[i].kind == DesignSelection::Kind::Item} << 32) | selection[i].index;
        if (const auto [it, added] = seen.emplace(key, i); !added) return RepeatedSelection{it->second, i};
    }
    return std::nullopt;
}

}  // namespace corvane
