// The parser's events for a design description, handed to the reader a value at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "standin/description_messages.h"
#include "standin/description_reader.h"
#include "standin/description_schema.h"
#include "standin/description_tape.h"
#include "standin/design_loader.h"
#include "standin/member_keys.h"

namespace corvane::loader {

// Receives the parser's events and hands the description over to the reader one piece at a
// time: each element of a top-level list, and each other top-level value, is put on the tape,
// read, and dropped; so are the elements of the lists inside them that can be long. So even a
// description of a million pads never exists as one JSON tree, and what the reader never looks
// at is not kept (see Shape). Objects with a repeated key are refused here, as the reader would
// see only one of them, wherever they are (except deeper than kMaxDepth).
class DescriptionEvents {
public:
    using Kind = JsonTape::Kind;

    explicit DescriptionEvents(DescriptionReader& reader) : m_reader(reader) {}

    bool null() { return scalar(Scalar{}); }
    bool boolean(bool value) {
        Scalar s;
        s.kind = Kind::Boolean;
        s.boolean = value;
        return scalar(s);
    }
    bool number_integer(std::int64_t value) {
        Scalar s;
        s.kind = Kind::Integer;
        s.integer = value;
        return scalar(s);
    }
    bool number_unsigned(std::uint64_t value) {
        Scalar s;
        s.kind = Kind::Unsigned;
        s.unsignedValue = value;
        return scalar(s);
    }
    bool number_float(double value) {
        Scalar s;
        s.kind = Kind::Float;
        s.real = value;
        return scalar(s);
    }
    bool string(std::string_view value) { return text(value, false); }
    // A text that is a part of the description itself, which outlives the reading.
    bool documentString(std::string_view value) { return text(value, true); }

    bool start_object() {
        switch (m_state) {
            case State::BeforeTop:
                m_state = State::InTop;
                return true;
            case State::AtTopValue:
                if (IsList(m_topKey)) failTop(kExpectArray);
                break;
            default:
                break;
        }
        return open(Kind::Object);
    }
    bool start_array() {
        switch (m_state) {
            case State::BeforeTop:
                m_reader.failAt(kTopLevel, kExpectObject);
            case State::AtTopValue:
                if (IsList(m_topKey)) {
                    m_state = State::InList;
                    m_listIndex = 0;
                    return true;
                }
                break;
            case State::InList:
                failElement(kExpectObject);
            default:
                break;
        }
        return open(Kind::Array);
    }
    bool key(std::string_view key) { return member(key, false); }
    bool documentKey(std::string_view key) { return member(key, true); }
    bool end_object() {
        if (m_state == State::InTop) {
            m_state = State::Done;
            return true;
        }
        return close();
    }
    bool end_array() {
        if (m_state == State::InList) {
            m_state = State::InTop;
            return true;
        }
        return close();
    }

private:
    enum class State : std::uint8_t { BeforeTop, InTop, AtTopValue, InList, InValue, Done };

    // Containers nested deeper than this inside a top-level value are neither kept nor checked
    // for repeated keys: no description needs more than a few levels, and the reader has
    // refused the value by its kind higher up.
    static constexpr std::size_t kMaxDepth = 64;
    static constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

    struct Scalar {
        Kind kind = Kind::Null;
        bool boolean = false;
        std::int64_t integer = 0;
        std::uint64_t unsignedValue = 0;
        double real = 0;
        std::string_view text;
        bool inDocument = false;  // the text is a part of the description
    };

    // An open container.
    struct Frame {
        std::uint32_t node = kNoNode;  // its node, or kNoNode for a container nobody reads
        std::uint32_t children = 0;    // its members or elements so far
        std::string_view key;          // its key, as a member of an object
        Shape shape = Shape::Unread;   // what is read of its contents
        bool isObject = false;
        bool streamed = false;        // an element of a streamed list, read at its end
        bool indexed = false;         // its keys are in m_memberKeys[depth]
        bool unknownKept = false;     // an object the reader reads: its first unknown member is kept
        std::uint32_t keysBegin = 0;  // an object: where its keys begin in m_keys
    };

    // Where the next value goes: its shape, whether it gets a node that stays when it ends, and
    // whether it is an element of a streamed list.
    struct Place {
        Shape shape = Shape::Unread;
        bool kept = false;
        bool streamed = false;
    };

    bool text(std::string_view value, bool inDocument) {
        Scalar s;
        s.kind = Kind::String;
        s.text = value;
        s.inDocument = inDocument;
        return scalar(s);
    }

    bool member(std::string_view key, bool inDocument) {
        if (m_state == State::InTop) {
            std::size_t i = 0;
            while (i < kTopKeyNames.size() && kTopKeyNames[i] != key) ++i;
            if (i == kTopKeyNames.size()) m_reader.failAt(key, kUnknownKey);
            const auto bit = 1u << i;
            if (m_seenTopKeys & bit) m_reader.failAt(key, kDuplicateKey);
            m_seenTopKeys |= bit;
            m_topKey = static_cast<TopKey>(i);
            m_state = State::AtTopValue;
            return true;
        }
        if (m_deepLevels > 0) return true;
        Frame& object = m_frames.back();
        const std::size_t depth = m_frames.size() - 1;
        if (object.indexed) {
            if (m_memberKeys[depth].contains(m_keys, key)) failDuplicateKey(key);
        } else {
            for (std::size_t i = object.keysBegin; i < m_keys.size(); ++i) {
                if (m_keys[i] == key) failDuplicateKey(key);
            }
        }
        m_key = inDocument ? key : m_tape.keep(key);
        m_keys.push_back(m_key);
        if (object.indexed) {
            m_memberKeys[depth].insert(m_keys, static_cast<std::uint32_t>(m_keys.size() - 1));
        } else if (m_keys.size() - object.keysBegin > kMembersScanned) {
            // Many members: from now on their keys are looked up, not scanned.
            if (m_memberKeys.size() <= depth) m_memberKeys.resize(depth + 1);
            for (std::size_t i = object.keysBegin; i < m_keys.size(); ++i) {
                m_memberKeys[depth].insert(m_keys, static_cast<std::uint32_t>(i));
            }
            object.indexed = true;
        }
        return true;
    }

    [[noreturn]] void failDuplicateKey(std::string_view key) {
        m_reader.failAt(pathOfOpenValue() + "." + std::string(key), kDuplicateKey);
    }

    // A fresh tape for the next value.
    void clearTape() { m_tape.clear(); }

    // The place of the next value inside the innermost open container. Inside a container
    // nobody reads, nothing is kept: its shape is Unread, and so is everything in it.
    Place nextPlace() {
        if (m_frames.empty()) return Place{TopShape(m_topKey), true, false};
        Frame& parent = m_frames.back();
        const std::uint32_t index = parent.children++;
        if (parent.isObject) {
            // Of the members the reader does not know, it reports the first.
            const Shape shape = MemberShape(parent.shape, m_key);
            if (shape != Shape::Unread || !IsObjectShape(parent.shape)) return Place{shape, shape != Shape::Unread};
            const bool first = !parent.unknownKept;
            parent.unknownKept = true;
            return Place{shape, first, false};
        }
        if (IsStreamed(parent.shape)) {
            if (m_tape.list(parent.node).refusal) return Place{};  // the reader stops at the refusal
            return Place{ElementShape(parent.shape, index), true, true};
        }
        const Shape shape = ElementShape(parent.shape, index);
        return Place{shape, shape != Shape::Unread, false};
    }

    bool scalar(const Scalar& value) {
        switch (m_state) {
            case State::BeforeTop:
                m_reader.failAt(kTopLevel, kExpectObject);
            case State::InList:
                failElement(kExpectObject);
            case State::AtTopValue:
                if (IsList(m_topKey)) failTop(kExpectArray);
                put(value);
                m_reader.readTopValue(m_topKey, JsonValue(m_tape, 0));
                clearTape();
                m_state = State::InTop;
                return true;
            default:
                break;
        }
        if (m_deepLevels > 0) return true;
        const Place place = nextPlace();
        if (!place.kept) return true;
        const std::uint32_t node = put(value);
        if (place.streamed) readStreamed(node, m_frames.back().children - 1);
        return true;
    }

    std::uint32_t put(const Scalar& value) {
        const std::uint32_t index = add(value.kind);
        JsonTape::Node& node = m_tape.node(index);
        node.boolean = value.boolean;
        switch (value.kind) {
            case Kind::Integer:
                node.integer = value.integer;
                break;
            case Kind::Unsigned:
                node.unsignedValue = value.unsignedValue;
                break;
            case Kind::Float:
                node.real = value.real;
                break;
            case Kind::String: {
                if (value.text.size() > std::numeric_limits<std::uint32_t>::max()) {
                    m_reader.failAt(pathOfOpenValue(), kTextTooLong);
                }
                const std::string_view text = value.inDocument ? value.text : m_tape.keep(value.text);
                node.textData = text.data();
                node.textSize = static_cast<std::uint32_t>(text.size());
                break;
            }
            default:
                break;
        }
        return index;
    }

    // A new node: the root of a fresh tape, or the next member or element of the innermost
    // open container.
    std::uint32_t add(Kind kind) {
        if (m_frames.empty()) {
            clearTape();
            return m_tape.add(kind, {});
        }
        // A new key, inside an object: member() refused repeated ones.
        return m_tape.add(kind, m_frames.back().isObject ? m_key : std::string_view{});
    }

    bool open(Kind container) {
        if (m_state != State::InValue) {
            m_outerState = m_state;
            m_state = State::InValue;
        }
        if (m_deepLevels > 0 || (!m_frames.empty() && m_frames.size() >= kMaxDepth)) {
            if (m_deepLevels == 0) ++m_frames.back().children;
            ++m_deepLevels;
            return true;
        }
        const bool isObject = container == Kind::Object;
        Frame frame;
        frame.isObject = isObject;
        frame.key = m_frames.empty() || !m_frames.back().isObject ? std::string_view{} : m_key;
        if (const Place place = nextPlace(); place.kept) {
            frame.shape = place.shape;
            frame.streamed = place.streamed;
            frame.node = add(container);
        }
        frame.keysBegin = static_cast<std::uint32_t>(m_keys.size());
        if (isObject != IsObjectShape(frame.shape) || (!isObject && !IsArrayShape(frame.shape))) {
            frame.shape = Shape::Unread;  // refused by its kind: the contents are not read
        }
        if (IsStreamed(frame.shape)) m_tape.addList(frame.node).begin = m_reader.streamedListBegin(frame.shape);
        m_frames.push_back(frame);
        return true;
    }

    bool close() {
        if (m_deepLevels > 0) {
            --m_deepLevels;
            return true;
        }
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        if (frame.isObject) m_keys.resize(frame.keysBegin);
        if (frame.indexed) m_memberKeys[m_frames.size()].clear();
        if (frame.node != kNoNode) {
            JsonTape::Node& node = m_tape.node(frame.node);
            node.count = frame.children;
            if (frame.shape == Shape::Unread) {
                m_tape.truncate(frame.node + 1);  // kept for its kind and key alone
            } else {
                node.end = m_tape.size();
            }
        }
        if (!m_frames.empty()) {
            if (frame.streamed) readStreamed(frame.node, m_frames.back().children - 1);
            return true;
        }
        const JsonValue root(m_tape, 0);
        if (m_outerState == State::InList) {
            m_reader.readListElement(m_topKey, m_listIndex++, root);
            m_state = State::InList;
        } else {
            m_reader.readTopValue(m_topKey, root);
            m_state = State::InTop;
        }
        clearTape();
        return true;
    }

    // Reads the element `node`, at `index` of the innermost open container, a streamed list,
    // and drops it; a refusal waits in the list for the reader.
    void readStreamed(std::uint32_t node, std::uint32_t index) {
        const std::uint32_t listNode = m_frames.back().node;
        // The element's place, written out only for a refusal.
        const JsonPath listPath = JsonPath::Deferred(
            [](const void* events) { return static_cast<const DescriptionEvents*>(events)->pathOfOpenValue(); }, this);
        const JsonPath at = listPath.element(index);
        StreamedList& list = m_tape.list(listNode);
        try {
            m_reader.readStreamedElement(m_frames.back().shape, JsonValue(m_tape, node), at, list);
        } catch (const DesignError& refusal) {
            m_tape.list(listNode).refusal = refusal.what();
        }
        m_tape.truncate(node);
        m_tape.node(listNode).end = m_tape.size();
    }

    [[noreturn]] void failTop(std::string_view what) { m_reader.failAt(TopKeyName(m_topKey), what); }
    [[noreturn]] void failElement(std::string_view what) {
        m_reader.failAt(std::string(TopKeyName(m_topKey)) + "[" + std::to_string(m_listIndex) + "]", what);
    }

    // The place of the innermost value being built, e.g. components[3].pads[0].
    std::string pathOfOpenValue() const {
        std::string out(TopKeyName(m_topKey));
        if (m_outerState == State::InList) out += "[" + std::to_string(m_listIndex) + "]";
        for (std::size_t i = 1; i < m_frames.size(); ++i) {
            const Frame& parent = m_frames[i - 1];
            if (!parent.isObject) {
                out += "[" + std::to_string(parent.children - 1) + "]";
            } else {
                out += "." + std::string(m_frames[i].key);
            }
        }
        return out;
    }

    DescriptionReader& m_reader;
    State m_state = State::BeforeTop;
    State m_outerState = State::BeforeTop;
    TopKey m_topKey = TopKey::DesignFile;
    unsigned m_seenTopKeys = 0;
    std::size_t m_listIndex = 0;
    JsonTape m_tape;
    std::vector<Frame> m_frames;   // the open containers, outermost first
    std::size_t m_deepLevels = 0;  // open containers below the deepest frame
    std::string_view m_key;        // the key of the next member

    // Objects of more members than a scan is cheap for keep their keys in a table, one for
    // each depth of the open objects.
    static constexpr std::size_t kMembersScanned = 16;
    std::vector<MemberKeys> m_memberKeys;
    KeyStack m_keys;
};

}  // namespace corvane::loader
