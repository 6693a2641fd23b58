// Texts that lead to texts, in one open-addressing table.
//
// A look-up reads one slot and the two texts behind it, which lie side by side; a node-based
// hash map reads a bucket, a node and a key of its own, each somewhere else in memory. On a
// large board every look-up of the definition index misses the caches, so that difference is
// most of its cost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class TextTable {
public:
    // The value added with `key`, if the table has the key.
    std::optional<std::string_view> find(std::string_view key) const;
    // Adds `key` with `value` unless the table has the key already; true when added.
    bool add(std::string_view key, std::string_view value);

    std::size_t size() const { return m_count; }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t textAt = kEmpty;  // the key, then the value, in m_texts
        std::uint32_t keyLength = 0;
        std::uint32_t valueLength = 0;
    };

    // The slot that holds `key`, or the empty slot where it would go.
    std::size_t slotOf(std::uint64_t hash, std::string_view key) const;
    std::string_view keyOf(const Slot& slot) const {
        return std::string_view(m_texts).substr(slot.textAt, slot.keyLength);
    }
    void grow();

    std::vector<Slot> m_slots;  // a power of two, at most half of them used
    std::string m_texts;
    std::size_t m_count = 0;
};

}  // namespace corvane
