// The keys of the open objects of a description, to find a key given twice in one object.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

namespace corvane::loader {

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

}  // namespace corvane::loader
