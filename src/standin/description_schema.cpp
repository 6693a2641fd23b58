/*
 * Looks up what kind of value may stand at each place in a design description. The object members
 * sit in one constant table, and a second table, computed from it at compile time, gives each
 * object's slice, so a lookup scans just that object's rows. MemberShape and HasMember share this
 * search; the first ignores an item's type and the second tests it. TopShape and ElementShape need
 * no table and answer from switches for top-level keys and array elements. Whatever has no known
 * place comes out as Unread or false, and nothing here changes at run time.
 */
#include "standin/description_schema.h"

#include <span>
#include <utility>

namespace corvane::loader {
namespace {

struct Member {
    Shape object;  // the kind of object that has the member
    std::string_view key;
    Shape shape;                    // what its value is
    std::uint8_t forms = kAnyForm;  // an item's types that have it
};

// Every member of every object, grouped by object.
constexpr Member kMembers[] = {
    {Shape::Layer, "id", Shape::Scalar},
    {Shape::Layer, "name", Shape::Scalar},

    {Shape::PadStyle, "id", Shape::Scalar},
    {Shape::PadStyle, "name", Shape::Scalar},
    {Shape::PadStyle, "holeDiameter", Shape::Scalar},
    {Shape::PadStyle, "type", Shape::Scalar},
    {Shape::PadStyle, "shapeType", Shape::Scalar},

    {Shape::Item, "type", Shape::Scalar},
    {Shape::Item, "layer", Shape::Scalar},
    {Shape::Item, "start", Shape::Point, kLineForm},
    {Shape::Item, "end", Shape::Point, kLineForm},
    {Shape::Item, "center", Shape::Point, kArcForm},
    {Shape::Item, "radius", Shape::Scalar, kArcForm},
    {Shape::Item, "startAngle", Shape::Scalar, kArcForm},
    {Shape::Item, "endAngle", Shape::Scalar, kArcForm},
    {Shape::Item, "kind", Shape::Scalar, kPolygonForm},
    {Shape::Item, "points", Shape::Points, kPolygonForm},
    {Shape::Item, "corners", Shape::Corners, kPolygonForm},
    {Shape::Item, "style", Shape::Scalar, kPadForm},
    {Shape::Item, "at", Shape::Point, kPadForm},
    {Shape::Item, "pin", Shape::Scalar, kPadForm},
    {Shape::Item, "name", Shape::Scalar, kAttributeForm},
    {Shape::Item, "value", Shape::Scalar, kAttributeForm},
    {Shape::Item, "itemType", Shape::Scalar, kOtherForm},

    {Shape::Component, "refDes", Shape::Scalar},
    {Shape::Component, "type", Shape::Scalar},
    {Shape::Component, "pattern", Shape::Scalar},
    {Shape::Component, "at", Shape::Point},
    {Shape::Component, "rotation", Shape::Scalar},
    {Shape::Component, "flipped", Shape::Scalar},
    {Shape::Component, "pads", Shape::Pads},
    {Shape::Component, "attributes", Shape::Attributes},
    {Shape::Component, "items", Shape::ComponentItems},

    {Shape::Pad, "style", Shape::Scalar},
    {Shape::Pad, "at", Shape::Point},
    {Shape::Pad, "pin", Shape::Scalar},

    {Shape::Attribute, "name", Shape::Scalar},
    {Shape::Attribute, "value", Shape::Scalar},

    {Shape::Selection, "component", Shape::Scalar},
    {Shape::Selection, "item", Shape::Scalar},

    {Shape::Status, "op", Shape::Scalar},
    {Shape::Status, "call", Shape::Scalar},
    {Shape::Status, "status", Shape::Scalar},
};

// Status has to stay the last enumerator of Shape: a shape placed after it would index past the
// end of kRanges.
constexpr std::size_t kShapes = static_cast<std::size_t>(Shape::Status) + 1;

// Where each object's members begin and end in kMembers.
constexpr std::array<std::pair<std::size_t, std::size_t>, kShapes> kRanges = [] {
    // Shapes without rows, such as Scalar or Points, keep {0, 0}, so MembersOf gives an empty span
    // for them.
    std::array<std::pair<std::size_t, std::size_t>, kShapes> ranges{};
    // Walking backwards, the first row met for an object is its last one and fixes the end; every
    // earlier row then lowers the begin. The two Layer rows, 0 and 1, give [0, 2), and the five
    // PadStyle rows give [2, 7). If an object's rows were not adjacent, its range would take in
    // the rows of others, and their keys would be found for it.
    for (std::size_t i = std::size(kMembers); i-- > 0;) {
        auto& range = ranges[static_cast<std::size_t>(kMembers[i].object)];
        // Zero can mean "not set yet" because a real end is i + 1, at least 1.
        if (range.second == 0) range.second = i + 1;
        range.first = i;
    }
    return ranges;
}();

std::span<const Member> MembersOf(Shape shape) {
    const auto [begin, end] = kRanges[static_cast<std::size_t>(shape)];
    return std::span<const Member>(kMembers).subspan(begin, end - begin);
}

// Keys are compared exactly, case included, and the first match wins. The pointer refers to the
// constant table, so it stays valid.
const Member* FindMember(Shape shape, std::string_view key) {
    for (const Member& member : MembersOf(shape)) {
        if (member.key == key) return &member;
    }
    return nullptr;
}

}  // namespace

// For a list this is the shape of one element, not of the list: Layers gives Layer.
Shape TopShape(TopKey key) {
    switch (key) {
        case TopKey::DesignFile:
            return Shape::Scalar;
        case TopKey::RelativeOrigin:
            return Shape::Point;
        case TopKey::Layers:
            return Shape::Layer;
        case TopKey::PadStyles:
            return Shape::PadStyle;
        case TopKey::Items:
            return Shape::Item;
        case TopKey::Components:
            return Shape::Component;
        case TopKey::Selection:
            return Shape::Selection;
        case TopKey::Statuses:
            return Shape::Status;
    }
    return Shape::Unread;
}

Shape MemberShape(Shape shape, std::string_view key) {
    const Member* member = FindMember(shape, key);
    return member ? member->shape : Shape::Unread;
}

// The form is a bit tested against the row's mask: "start" has mask 1, so an arc (2) gives 1 & 2 =
// 0 and false. Rows without a mask of their own hold 0xFF and match any form but 0.
bool HasMember(Shape shape, std::uint8_t form, std::string_view key) {
    const Member* member = FindMember(shape, key);
    return member && (member->forms & form) != 0;
}

// The index matters just for the fixed-length arrays: in [1, 2, 3] read as a Point, the elements 0
// and 1 are Scalar and the third is Unread.
Shape ElementShape(Shape shape, std::uint32_t index) {
    switch (shape) {
        case Shape::Point:
            return index < 2 ? Shape::Scalar : Shape::Unread;
        case Shape::Corners:
            return index < 4 ? Shape::Scalar : Shape::Unread;
        case Shape::Points:
            return Shape::Point;
        case Shape::Attributes:
            return Shape::Attribute;
        case Shape::Pads:
            return Shape::Pad;
        case Shape::ComponentItems:
            return Shape::Item;
        default:
            return Shape::Unread;
    }
}

}  // namespace corvane::loader
