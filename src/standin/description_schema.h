// What a design description may hold, as one table: the members of each kind of object, what
// each member's value is (its shape), and for an item, which types of item have it. The reader
// takes the allowed keys from it, and the parser's events take from it what of a value to keep.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace corvane::loader {

// What the description's top level may hold, in the order of kTopKeyNames.
enum class TopKey : std::uint8_t {
    DesignFile,
    RelativeOrigin,
    Layers,
    PadStyles,
    Items,
    Components,
    Selection,
    Statuses,
};
inline constexpr std::array<std::string_view, 8> kTopKeyNames = {
    "designFile", "relativeOrigin", "layers", "padStyles", "items", "components", "selection", "statuses"};

inline bool IsList(TopKey key) { return key != TopKey::DesignFile && key != TopKey::RelativeOrigin; }
inline std::string_view TopKeyName(TopKey key) { return kTopKeyNames[static_cast<std::size_t>(key)]; }

// What the reader takes from a value at its place in the description. It decides what of the
// value is kept: the reader never looks inside a member it does not know, past the second
// element of a point, or inside a container where it expects a number or a text, so none of
// that is kept (a deeply nested or very long value costs no memory there), and the lists that
// can be long in a real design are read element by element as they come.
enum class Shape : std::uint8_t {
    Unread,          // nothing inside is read: a container there is kept without its contents
    Scalar,          // a number or a text
    Point,           // [x, y]
    Corners,         // [x1, y1, x2, y2]
    Points,          // a polygon's points, streamed
    Attributes,      // a component's attributes, streamed
    Pads,            // a component's pads, streamed
    ComponentItems,  // a component's items, streamed
    // Objects:
    Layer,
    PadStyle,
    Item,
    Component,
    Pad,
    Attribute,
    Selection,
    Status,
};

inline bool IsObjectShape(Shape shape) { return shape >= Shape::Layer; }
inline bool IsStreamed(Shape shape) { return shape >= Shape::Points && shape <= Shape::ComponentItems; }
inline bool IsArrayShape(Shape shape) { return shape == Shape::Point || shape == Shape::Corners || IsStreamed(shape); }

// The types of item, by their "type" text; an object of another shape has one form, kAnyForm.
enum ItemForm : std::uint8_t {
    kLineForm = 1,
    kArcForm = 2,
    kPolygonForm = 4,
    kPadForm = 8,
    kAttributeForm = 16,
    kOtherForm = 32,
    kAnyForm = 0xFF,
};

// The shape of a top-level value, or of an element of a top-level list.
Shape TopShape(TopKey key);
// The shape of the member `key` of an object of `shape`, whatever the object's form: Unread for
// a key that no form of the object has.
Shape MemberShape(Shape shape, std::string_view key);
// Whether an object of `shape`, of the form `form`, has the member `key`.
bool HasMember(Shape shape, std::uint8_t form, std::string_view key);
// The shape of the element at `index` of an array of `shape`.
Shape ElementShape(Shape shape, std::uint32_t index);

}  // namespace corvane::loader
