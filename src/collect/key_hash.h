// Hashes of keys wider than size_t. std::hash of a 64-bit integer is the integer itself cut to
// size_t: on a 32-bit target that keeps the low 32 bits only, so keys that differ only in their
// high half (a grid cell's column, when the key is column << 32 ^ row) all land in one bucket,
// and a table of them degrades to a list. These hashes mix all 64 bits into every bit of the
// result, on every target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

// The 64-bit finalizer of MurmurHash3: every input bit changes each output bit with a chance of
// about one half.
constexpr std::uint64_t MixBits64(std::uint64_t key) noexcept {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    key ^= key >> 33;
    return key;
}

// The mixed key folded to size_t, for tables that take their bucket from the low bits.
constexpr std::size_t KeyHash64(std::uint64_t key) noexcept {
    const std::uint64_t mixed = MixBits64(key);
    return static_cast<std::size_t>(mixed ^ (mixed >> 32));
}

// For unordered containers of 64-bit keys.
struct Key64Hash {
    std::size_t operator()(std::uint64_t key) const noexcept { return KeyHash64(key); }
    std::size_t operator()(std::int64_t key) const noexcept { return KeyHash64(static_cast<std::uint64_t>(key)); }
};

// 64-bit keys numbered 0, 1, 2... in the order they are first added, in one open-addressing
// table (no allocation per key). Slots come from KeyHash64, so the table stays short-probed on
// a 32-bit target too.
class KeyNumbers64 {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // Empties the table and sizes it for up to `keys` keys.
    void reset(std::size_t keys) {
        std::size_t slots = 16;
        while (slots < 2 * keys) slots *= 2;
        m_keys.assign(slots, 0);
        m_numbers.assign(slots, kNone);
        m_mask = slots - 1;
        m_count = 0;
    }

    // The key's number, given it now if it had none. At most the `keys` given to reset().
    std::uint32_t add(std::uint64_t key) {
        const std::size_t slot = slotOf(key);
        if (m_numbers[slot] == kNone) {
            m_keys[slot] = key;
            m_numbers[slot] = m_count++;
        }
        return m_numbers[slot];
    }

    // The key's number, or kNone.
    std::uint32_t find(std::uint64_t key) const { return m_numbers[slotOf(key)]; }

    std::uint32_t size() const { return m_count; }

private:
    std::size_t slotOf(std::uint64_t key) const {
        std::size_t slot = KeyHash64(key) & m_mask;
        while (m_numbers[slot] != kNone && m_keys[slot] != key) slot = (slot + 1) & m_mask;
        return slot;
    }

    std::vector<std::uint64_t> m_keys;
    std::vector<std::uint32_t> m_numbers;
    std::size_t m_mask = 0;
    std::uint32_t m_count = 0;
};

}  // namespace corvane
