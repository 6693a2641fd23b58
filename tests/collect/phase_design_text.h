// Pieces of design descriptions for the tests of the hole, component and extent phases: a
// few layers and pad styles that every test design shares, and builders for the rest.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::testing {

// Names a parameterised case after its `name` member.
struct CaseName {
    // Works for any case type whose `name` converts to std::string. GoogleTest needs the names to
    // be unique within a suite and made of letters, digits and underscores.
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// Layer ids of the shared layers.
inline constexpr int kTopLayer = 1;
// These ids repeat the "layers" list in DesignText::json(), so a change to one needs the same
// change to the other.
inline constexpr int kTopSilk = 21;
inline constexpr int kBotSilk = 22;
inline constexpr int kTopAssy = 23;
inline constexpr int kLowerSilk = 24;   // "top silk"
inline constexpr int kPaddedSilk = 25;  // " Bot Silk "
// No entry of the "layers" list has this id.
inline constexpr int kNoSuchLayer = 77;

// Pad style ids of the shared styles.
inline constexpr int kHole93 = 1;    // 93 mils, type 2
// The hole diameters in DesignText::json() count 2540 to the mil: 92 mils are written as 233680
// and 93 as 236220.
inline constexpr int kHole92 = 2;    // 92 mils
inline constexpr int kSurface = 3;   // no hole
inline constexpr int kShape10 = 4;   // no hole, shape 10 on layer 1
inline constexpr int kFiducial = 5;  // "P:FIDUCIAL40"
inline constexpr int kLowerFid = 6;  // "p:fiducial"
inline constexpr int kFidShort = 7;  // "P:FIDUCIA" (one letter short)
// No entry of the "padStyles" list has this id.
inline constexpr int kNoSuchStyle = 99;

inline std::string Xy(long long x, long long y) { return "[" + std::to_string(x) + ", " + std::to_string(y) + "]"; }

// Entries go in as they are, so each must already be JSON. A length above 1 means that something
// follows the bracket and a comma is due: {"1", "2"} gives [1, 2], and no entries give [].
inline std::string List(const std::vector<std::string>& entries) {
    std::string out = "[";
    for (const std::string& entry : entries) out += (out.size() > 1 ? ", " : "") + entry;
    return out + "]";
}

// Unlike PadItemText this writes neither a type nor a layer, but lets the caller choose the pin.
inline std::string PadText(int style, long long x, long long y, int pin = 0) {
    return R"({"style": )" + std::to_string(style) + R"(, "at": )" + Xy(x, y) + R"(, "pin": )" + std::to_string(pin) +
           "}";
}

// A free pad item (its layer is 0 unless given).
inline std::string PadItemText(int style, long long x, long long y, int layer = 0) {
    return R"({"type": "pad", "layer": )" + std::to_string(layer) + R"(, "style": )" + std::to_string(style) +
           R"(, "at": )" + Xy(x, y) + R"(, "pin": 0})";
}

inline std::string LineText(int layer, long long x1, long long y1, long long x2, long long y2) {
    return R"({"type": "line", "layer": )" + std::to_string(layer) + R"(, "start": )" + Xy(x1, y1) + R"(, "end": )" +
           Xy(x2, y2) + "}";
}

// The angles are written as the integers given, with no conversion from tenths.
inline std::string ArcText(int layer, long long cx, long long cy, long long radius, int startTenths, int endTenths) {
    return R"({"type": "arc", "layer": )" + std::to_string(layer) + R"(, "center": )" + Xy(cx, cy) + R"(, "radius": )" +
           std::to_string(radius) + R"(, "startAngle": )" + std::to_string(startTenths) + R"(, "endAngle": )" +
           std::to_string(endTenths) + "}";
}

// The points must be JSON texts such as Xy() returns; List() joins them without adding a closing
// point.
inline std::string PolygonText(int layer, int kind, const std::vector<std::string>& points) {
    return R"({"type": "polygon", "layer": )" + std::to_string(layer) + R"(, "kind": )" + std::to_string(kind) +
           R"(, "points": )" + List(points) + "}";
}

// Neither text is escaped here, so a quote or a backslash must come already escaped.
inline std::string AttributeText(const std::string& name, const std::string& value) {
    return R"({"name": ")" + name + R"(", "value": ")" + value + R"("})";
}

// One component, set member by member and turned into text by json(). The defaults alone already
// give a complete JSON object.
struct ComponentText {
    std::string refDes = "U1";
    std::string type = "7400";
    std::string pattern = "DIP14";
    long long x = 0;
    long long y = 0;
    int rotation = 0;
    int flipped = 0;
    std::vector<std::string> attributes = {};
    std::vector<std::string> pads = {};
    std::vector<std::string> items = {};

    // Lists and numbers left at their defaults are left out, as a description may.
    std::string json() const {
        // The position is written even at 0, 0. The object stays open here, so each optional
        // member below brings its own leading comma.
        std::string out = R"({"refDes": ")" + refDes + R"(", "type": ")" + type + R"(", "pattern": ")" + pattern +
                          R"(", "at": )" + Xy(x, y);
        if (rotation != 0) out += R"(, "rotation": )" + std::to_string(rotation);
        if (flipped != 0) out += R"(, "flipped": )" + std::to_string(flipped);
        if (!attributes.empty()) out += R"(, "attributes": )" + List(attributes);
        if (!pads.empty()) out += R"(, "pads": )" + List(pads);
        if (!items.empty()) out += R"(, "items": )" + List(items);
        return out + "}";
    }
};

// A whole design: json() supplies the fixed layers and styles, the members hold what varies.
// Items, selection and statuses are JSON texts already, while components are rendered by json().
struct DesignText {
    std::vector<std::string> items;  // free items
    std::vector<ComponentText> components;
    std::vector<std::string> selection;  // entries as JSON objects
    std::vector<std::string> statuses;   // entries as JSON objects

    std::string json() const {
        // List() joins texts, so the components are rendered first, in their order.
        std::vector<std::string> componentTexts;
        for (const ComponentText& component : components) componentTexts.push_back(component.json());
        // Layers 24 and 25 repeat the names of 21 and 22 but for case and outer blanks. The lists
        // after the styles are written even when they have no entries, as [].
        return R"({"layers": [{"id": 1, "name": "TOP"}, {"id": 21, "name": "TOP SILK"}, {"id": 22, "name": "BOT SILK"},
                              {"id": 23, "name": "TOP ASSY"}, {"id": 24, "name": "top silk"},
                              {"id": 25, "name": " Bot Silk "}],
                   "padStyles": [
                     {"id": 1, "name": "P:HOLE93", "holeDiameter": 236220, "type": 2, "shapeType": 1},
                     {"id": 2, "name": "P:HOLE92", "holeDiameter": 233680, "type": 2, "shapeType": 1},
                     {"id": 3, "name": "P:SMD", "holeDiameter": 0, "shapeType": 2},
                     {"id": 4, "name": "P:SHAPE10", "holeDiameter": 0, "shapeType": 10},
                     {"id": 5, "name": "P:FIDUCIAL40", "holeDiameter": 0},
                     {"id": 6, "name": "p:fiducial", "holeDiameter": 0},
                     {"id": 7, "name": "P:FIDUCIA", "holeDiameter": 0}],
                   "items": )" +
               List(items) + R"(, "components": )" + List(componentTexts) + R"(, "selection": )" + List(selection) +
               R"(, "statuses": )" + List(statuses) + "}";
    }
};

// As in AttributeText, the text is written unescaped; `call` and `status` become plain numbers.
inline std::string StatusText(const std::string& op, int call, int status) {
    return R"({"op": ")" + op + R"(", "call": )" + std::to_string(call) + R"(, "status": )" + std::to_string(status) +
           "}";
}

}  // namespace corvane::testing
