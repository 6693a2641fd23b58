/*
 * Keys and values lie back to back in one string, found by linear probing over a power-of-two slot
 * array. add makes room before it probes, so slotOf meets an empty slot and stops. A view from
 * find points into that string, and a later add may invalidate it.
 */
#include "collect/text_table.h"

#include <functional>
#include <utility>

namespace corvane {
namespace {

std::uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

std::size_t TextTable::slotOf(std::uint64_t hash, std::string_view key) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.textAt == kEmpty || (slot.hash == hash && keyOf(slot) == key)) return i;
    }
}

std::optional<std::string_view> TextTable::find(std::string_view key) const {
    // Before the first add there are no slots, and slotOf would index an empty vector.
    if (m_count == 0) return std::nullopt;
    const Slot& slot = m_slots[slotOf(HashOf(key), key)];
    if (slot.textAt == kEmpty) return std::nullopt;
    return std::string_view(m_texts).substr(slot.textAt + slot.keyLength, slot.valueLength);
}

bool TextTable::add(std::string_view key, std::string_view value) {
    // 16 slots take 8 keys; the ninth add doubles them first, even for a key already present.
    if (2 * (m_count + 1) > m_slots.size()) grow();
    const std::uint64_t hash = HashOf(key);
    Slot& slot = m_slots[slotOf(hash, key)];
    if (slot.textAt != kEmpty) return false;
    slot.hash = hash;
    slot.textAt = static_cast<std::uint32_t>(m_texts.size());
    slot.keyLength = static_cast<std::uint32_t>(key.size());
    slot.valueLength = static_cast<std::uint32_t>(value.size());
    m_texts.append(key);
    m_texts.append(value);
    ++m_count;
    return true;
}

void TextTable::grow() {
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(m_slots.empty() ? 16 : 2 * m_slots.size()));
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.textAt == kEmpty) continue;
        // Stored keys are distinct, so the kept hash places each slot without comparing texts.
        std::size_t i = slot.hash & mask;
        while (m_slots[i].textAt != kEmpty) i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

}  // namespace corvane
