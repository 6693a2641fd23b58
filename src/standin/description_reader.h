// Turns the JSON values of a design description, one at a time, into a Design, checking each as
// it comes: the kinds and ranges of values, the keys each object may have (description_schema.h),
// and the references between the parts of the design.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "standin/description_schema.h"
#include "standin/description_tape.h"
#include "standin/design.h"

namespace corvane::loader {

// Where a value sits in the description. Rendered only when an error names it, so reading
// a large description builds no path texts.
class JsonPath {
public:
    // Writes the text of a place on demand.
    using Writer = std::string (*)(const void* context);

    static JsonPath Root() { return JsonPath(nullptr, {}, 0, false); }
    // A place whose text only `write(context)` knows, written when a message needs it.
    static JsonPath Deferred(Writer write, const void* context) {
        JsonPath path(nullptr, {}, 0, false);
        path.m_write = write;
        path.m_context = context;
        return path;
    }
    JsonPath member(std::string_view key) const { return JsonPath(this, key, 0, false); }
    JsonPath element(std::size_t index) const { return JsonPath(this, {}, index, true); }

    std::string text() const {
        if (!m_parent && !m_write) return "top level";
        std::string out;
        append(out);
        return out;
    }

private:
    JsonPath(const JsonPath* parent, std::string_view key, std::size_t index, bool isElement)
        : m_parent(parent), m_key(key), m_index(index), m_isElement(isElement) {}

    void append(std::string& out) const {
        if (m_write) {
            out += m_write(m_context);
            return;
        }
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
    Writer m_write = nullptr;
    const void* m_context = nullptr;
};

// Turns the JSON values of a description into a Design, checking each as it comes.
class DescriptionReader {
public:
    explicit DescriptionReader(std::string_view name) { m_design.sourceName.assign(name); }

    const std::string& name() const { return m_design.sourceName; }

    // Stops the reading with a DesignError: "<file>: <place>: <what>".
    [[noreturn]] void fail(const JsonPath& at, std::string_view what) const;
    [[noreturn]] void failAt(std::string_view place, std::string_view what) const;

    void readTopValue(TopKey key, const JsonValue& value);
    void readListElement(TopKey key, std::size_t index, const JsonValue& value);
    // Where the entries of a streamed list of `shape` go in the design: its next entry.
    std::uint32_t streamedListBegin(Shape shape) const;
    // Reads one element of a streamed list of `shape` into the design, or refuses it.
    void readStreamedElement(Shape shape, const JsonValue& value, const JsonPath& at, StreamedList& list);
    Design finish();

    std::int32_t int32(const JsonValue& value, const JsonPath& at) const;
    std::string text(const JsonValue& value, const JsonPath& at) const;
    DesignPoint point(const JsonValue& value, const JsonPath& at) const;

private:
    void readLayer(const JsonValue& value, const JsonPath& at);
    void readPadStyle(const JsonValue& value, const JsonPath& at);
    DesignItem readItem(const JsonValue& value, const JsonPath& at, bool freeItem);
    void readComponent(const JsonValue& value, const JsonPath& at);
    void readSelection(const JsonValue& value, const JsonPath& at, std::size_t index);
    void readStatus(const JsonValue& value, const JsonPath& at, std::size_t index);
    void resolveSelection();
    // The entries that a streamed list made, or its first refusal.
    static IndexRange streamedEntries(const JsonValue& list);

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

}  // namespace corvane::loader
