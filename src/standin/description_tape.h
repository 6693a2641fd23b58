// A JSON value of a design description, kept only as far as the reader will look at it: a flat
// list of nodes in file order, reused from one value to the next.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/design.h"

namespace corvane::loader {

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

// The value as a 32-bit integer: false for any other value.
inline bool ToInt32(const JsonValue& value, std::int32_t& out) {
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

}  // namespace corvane::loader
