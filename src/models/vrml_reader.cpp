#include "models/vrml_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>

#include "models/vrml_inline.h"
#include "models/vrml_lexer.h"
#include "models/vrml_solids.h"
#include "models/vrml_transform.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using namespace vrml;

// What a node gives: grouping nodes pass on their children (a Transform through its matrix, a
// Switch or LOD the one it shows, an Inline the top nodes of the file it names), a Shape its
// geometry, a geometry node its Coordinate, a Coordinate or a solid (Box, Cylinder, Cone,
// Sphere) its points. A node passed over that a USE or a Switch's choice counts gives nothing.
enum class Kind : std::uint8_t {
    root,
    transform,
    group,
    choosing,
    inlined,
    shape,
    geometry,
    points,
    solid,
    passedOver
};

struct Node {
    Kind kind = Kind::group;
    std::string_view typeName;
    std::vector<std::uint32_t> children;
    std::size_t firstPoint = 0;
    std::size_t pointCount = 0;
    // Index in the transforms (Kind::transform), the Inline urls (Kind::inlined) or the sizes (Kind::solid).
    std::uint32_t detail = 0;
    std::int64_t chosen = -1;  // Kind::choosing: the child shown, none when out of range
};

// Where a node may stand, and so which kinds fit there.
enum class Slot { children, geometry, coord, discard };

// DEF/USE copies may multiply the points (and nodes) written in the file by at most this
// factor, plus a fixed allowance, before the model is refused: a few bytes cannot unfold
// into an exponential number of copies.
constexpr std::size_t kCopyFactor = 8;
constexpr std::size_t kCopyAllowance = 1000000;
// Cylinder, Cone and Sphere nodes give many points from a few bytes each: all of them together
// may give this many.
constexpr std::size_t kRoundPointsMax = std::size_t{1} << 22;

constexpr std::size_t kNoFile = static_cast<std::size_t>(-1);

std::string SizeText(std::uint64_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// A string's value, its escapes undone.
std::string Unescaped(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
    }
    return value;
}

std::string Quoted(const std::string& name) {
    std::string shown = name.substr(0, 80);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return "\"" + shown + "\"";
}

class Reader {
public:
    Reader(std::uint64_t maxBytes, const VrmlFileLoader* loadFile)
        : m_maxBytes(maxBytes), m_bytesLeft(maxBytes), m_loadFile(loadFile) {}

    // Reads the model's file and, file by file, those its Inline nodes name; then gives the
    // points of every node reached from the model's top.
    std::vector<ModelPoint> read(std::string_view text, const std::string& path) {
        m_bytesLeft -= std::min<std::uint64_t>(m_bytesLeft, text.size());
        m_nodes.push_back(Node{Kind::root, "the file", {}, 0, 0, 0, -1});
        m_files.push_back(SourceFile{path, NormalPath(path), text, 0, kNoFile, 0, 0});
        for (m_file = 0; m_file < m_files.size(); ++m_file) {
            const std::size_t firstNode = m_nodes.size();
            readFile(m_files[m_file]);
            if (m_file == 0) m_topEndLine = m_lexer.line();
            noteUnknownNodes();
            readInlines(firstNode);
        }
        m_file = 0;
        return flatten();
    }

    std::string note() const {
        std::string text;
        for (const std::string& sentence : m_notes) text += (text.empty() ? "" : "; ") + sentence;
        return text;
    }
    const std::vector<std::string>& inlinedFiles() const { return m_inlinedFiles; }

    // Where the reading stopped: the file, and the Inline that brought it in.
    std::string place(std::size_t line) const {
        const SourceFile& file = m_files[std::min(m_file, m_files.size() - 1)];
        return file.path + ":" + std::to_string(line);
    }
    std::string inlinedFrom() const {
        if (m_file == 0 || m_file >= m_files.size()) return {};
        const SourceFile& file = m_files[m_file];
        return " (inlined at " + m_files[file.holder].path + ":" + std::to_string(file.holderLine) + ")";
    }

private:
    struct Frame {
        enum Type { file, list, body } type;
        std::uint32_t node;
        std::string_view defName;
        std::size_t line;
    };

    // A file of the model: the model's own, or one read for an Inline.
    struct SourceFile {
        std::string path;        // as given: the model's name, or its folder joined with the Inline's name
        std::string normalPath;  // lexically normal, to recognise a file inlined within itself
        std::string_view text;
        std::uint32_t root;      // the node its top-level nodes hang from: the Inline that reads it
        std::size_t holder;      // the file holding that Inline
        std::size_t holderLine;  // the Inline's line there
        std::size_t depth;       // Inline nodes from the model's file to this one
    };

    struct InlineUrls {
        std::size_t line;
        std::vector<std::string> urls;
    };

    static std::string NormalPath(const std::string& path) { return fs::path(path).lexically_normal().string(); }

    std::string Described(const Frame& frame) const {
        if (frame.type == Frame::file) return "the file";
        return std::string(m_nodes[frame.node].typeName) + " (line " + std::to_string(frame.line) + ")";
    }

    // The nodes of one file, hung from its root; DEF names are the file's own.
    void readFile(const SourceFile& file) {
        const std::string_view header = "#VRML V2.0";
        if (file.text.substr(0, header.size()) != header) {
            throw ReadError{1,
                            std::string("expected the VRML 2.0 header '#VRML V2.0 utf8'") +
                                (file.text.substr(0, 10) == "#VRML V1.0" ? ", found VRML 1.0, which is not read" : "")};
        }
        m_lexer = Lexer(file.text);
        m_defined.clear();
        m_unknown.clear();
        m_frames.push_back(Frame{Frame::file, file.root, {}, 0});
        while (!m_frames.empty()) {
            const Frame frame = m_frames.back();
            const Token token = m_lexer.next();
            if (frame.type != Frame::body) {
                if (frame.type == Frame::file && token.kind == TokenKind::end) {
                    m_frames.pop_back();
                } else if (frame.type == Frame::list && token.kind == TokenKind::closeBracket) {
                    m_frames.pop_back();
                } else if (token.kind == TokenKind::end) {
                    throw ReadError{token.line,
                                    "the file ends inside the children of " + Described(frame) + ": expected ']'"};
                } else {
                    startNode(token, frame.node, Slot::children);
                }
            } else if (token.kind == TokenKind::closeBrace) {
                finishNode(m_nodes[frame.node]);
                if (!frame.defName.empty()) m_defined[frame.defName] = frame.node;
                m_frames.pop_back();
            } else if (token.kind == TokenKind::word) {
                field(token, frame);
            } else {
                throw ReadError{token.line,
                                "expected a field name or '}' in " + Described(frame) + ", found " + Shown(token)};
            }
        }
    }

    void push(Frame frame) {
        if (m_frames.size() > kVrmlMaxDepth) {
            throw ReadError{frame.line, "nodes and lists nested more than " + std::to_string(kVrmlMaxDepth) + " deep"};
        }
        m_frames.push_back(frame);
    }

    std::string_view expectWord(const char* what) {
        const Token token = m_lexer.next();
        if (token.kind != TokenKind::word)
            throw ReadError{token.line, std::string("expected ") + what + ", found " + Shown(token)};
        return token.text;
    }

    static Kind KindOf(std::string_view type) {
        if (type == "Transform") return Kind::transform;
        if (type == "Group" || type == "Anchor" || type == "Billboard" || type == "Collision") return Kind::group;
        if (type == "Switch" || type == "LOD") return Kind::choosing;
        if (type == "Inline") return Kind::inlined;
        if (type == "Shape") return Kind::shape;
        if (type == "IndexedFaceSet" || type == "IndexedLineSet" || type == "PointSet") return Kind::geometry;
        if (type == "Coordinate") return Kind::points;
        if (type == "Box" || type == "Cylinder" || type == "Cone" || type == "Sphere") return Kind::solid;
        return Kind::passedOver;
    }

    // Node kinds that hold no shape: passed over without a word.
    static bool HoldsNoShape(std::string_view type) {
        static const std::string_view kinds[] = {"Appearance",
                                                 "Material",
                                                 "ImageTexture",
                                                 "PixelTexture",
                                                 "MovieTexture",
                                                 "TextureTransform",
                                                 "TextureCoordinate",
                                                 "Normal",
                                                 "Color",
                                                 "FontStyle",
                                                 "DirectionalLight",
                                                 "PointLight",
                                                 "SpotLight",
                                                 "Viewpoint",
                                                 "NavigationInfo",
                                                 "Background",
                                                 "Fog",
                                                 "WorldInfo",
                                                 "Sound",
                                                 "AudioClip",
                                                 "Script",
                                                 "CylinderSensor",
                                                 "PlaneSensor",
                                                 "ProximitySensor",
                                                 "SphereSensor",
                                                 "TimeSensor",
                                                 "TouchSensor",
                                                 "VisibilitySensor",
                                                 "ColorInterpolator",
                                                 "CoordinateInterpolator",
                                                 "NormalInterpolator",
                                                 "OrientationInterpolator",
                                                 "PositionInterpolator",
                                                 "ScalarInterpolator"};
        return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
    }

    // The field of a grouping node that lists what it shows.
    static std::string_view ChildrenField(const Node& node) {
        if (node.typeName == "Switch") return "choice";
        if (node.typeName == "LOD") return "level";
        return "children";
    }

    static bool Fits(Kind kind, Slot slot, std::string_view type) {
        switch (slot) {
            case Slot::children:
                return kind == Kind::transform || kind == Kind::group || kind == Kind::choosing ||
                       kind == Kind::inlined || kind == Kind::shape || kind == Kind::passedOver;
            case Slot::geometry:
                return kind == Kind::geometry || kind == Kind::solid || kind == Kind::passedOver;
            case Slot::coord:
                return type == "Coordinate" || kind == Kind::passedOver;
            case Slot::discard:
                return true;
        }
        return false;
    }

    static const char* SlotName(Slot slot) {
        switch (slot) {
            case Slot::children:
                return "a grouping node or a Shape";
            case Slot::geometry:
                return "a geometry node";
            case Slot::coord:
                return "a Coordinate node";
            case Slot::discard:
                break;
        }
        return "a node";
    }

    // A node where `slot` takes one: `[DEF name] Type { ... }`, `USE name` or NULL; in a list of
    // children also PROTO, EXTERNPROTO and ROUTE statements, which are passed over.
    void startNode(Token token, std::uint32_t parent, Slot slot) {
        if (token.kind != TokenKind::word) {
            throw ReadError{token.line, std::string("expected ") + SlotName(slot) + ", found " + Shown(token)};
        }
        if (token.text == "NULL" && slot != Slot::children) return;
        if (token.text == "USE") {
            const Token name = m_lexer.next();
            if (name.kind != TokenKind::word)
                throw ReadError{name.line, "expected a name after USE, found " + Shown(name)};
            if (slot == Slot::discard) return;
            const auto found = m_defined.find(name.text);
            if (found == m_defined.end()) {
                throw ReadError{name.line, "USE " + Shown(name) + " names no node defined before it"};
            }
            const Node& used = m_nodes[found->second];
            if (!Fits(used.kind, slot, used.typeName)) {
                throw ReadError{name.line, std::string("expected ") + SlotName(slot) + ", found USE of a " +
                                               std::string(used.typeName)};
            }
            m_nodes[parent].children.push_back(found->second);
            return;
        }
        if (slot == Slot::children && (token.text == "ROUTE")) {
            for (int i = 0; i < 3; ++i) expectWord("the parts of a ROUTE");
            return;
        }
        if (slot == Slot::children && (token.text == "PROTO" || token.text == "EXTERNPROTO")) {
            expectWord("the name of a prototype");
            expectOpen(TokenKind::openBracket, "'[' opening the prototype's interface");
            skipBalanced(TokenKind::openBracket);
            if (token.text == "PROTO") {
                expectOpen(TokenKind::openBrace, "'{' opening the prototype's body");
                skipBalanced(TokenKind::openBrace);
            } else {
                skipValue("url");
            }
            return;
        }
        std::string_view defName;
        if (token.text == "DEF") {
            defName = expectWord("a name after DEF");
            token = m_lexer.next();
            if (token.kind != TokenKind::word) {
                throw ReadError{token.line,
                                "expected a node type after DEF " + std::string(defName) + ", found " + Shown(token)};
            }
        }
        const Token open = m_lexer.next();
        if (open.kind != TokenKind::openBrace) {
            throw ReadError{open.line, "expected '{' after " + Shown(token) + ", found " + Shown(open)};
        }
        if (slot == Slot::discard) {
            skipBalanced(TokenKind::openBrace);
            return;
        }
        const Kind kind = KindOf(token.text);
        if (kind == Kind::passedOver) {
            passOver(token, parent, defName);
            return;
        }
        if (!Fits(kind, slot, token.text)) {
            throw ReadError{token.line, std::string("expected ") + SlotName(slot) + ", found " + Shown(token)};
        }
        const auto index = static_cast<std::uint32_t>(m_nodes.size());
        Node node;
        node.kind = kind;
        node.typeName = token.text;
        if (kind == Kind::transform) {
            node.detail = static_cast<std::uint32_t>(m_transforms.size());
            m_transforms.emplace_back();
        } else if (kind == Kind::inlined) {
            node.detail = static_cast<std::uint32_t>(m_inlineUrls.size());
            m_inlineUrls.push_back(InlineUrls{token.line, {}});
        } else if (kind == Kind::solid) {
            // The sizes until the node's fields say otherwise: a 2 x 2 x 2 box; radius 1 and height 2.
            node.detail = static_cast<std::uint32_t>(m_sizes.size());
            m_sizes.push_back(token.text == "Box" ? std::array<double, 3>{2, 2, 2} : std::array<double, 3>{1, 2, 0});
        } else if (kind == Kind::choosing && token.text == "LOD") {
            node.chosen = 0;  // the most detailed level: the model as its author drew it
        }
        m_nodes.push_back(std::move(node));
        m_nodes[parent].children.push_back(index);
        push(Frame{Frame::body, index, defName, token.line});
    }

    // A node the reader does not read. One that could hold a shape is named in the note. It
    // stays an empty node when a USE may name it or when it counts as a Switch's choice.
    void passOver(const Token& type, std::uint32_t parent, std::string_view defName) {
        skipBalanced(TokenKind::openBrace);
        if (!HoldsNoShape(type.text) && m_unknown.try_emplace(type.text, type.line).second) {
            m_unknownOrder.push_back(type.text);
        }
        if (defName.empty() && m_nodes[parent].kind != Kind::choosing) return;
        const auto index = static_cast<std::uint32_t>(m_nodes.size());
        m_nodes.push_back(Node{Kind::passedOver, type.text, {}, 0, 0, 0, -1});
        m_nodes[parent].children.push_back(index);
        if (!defName.empty()) m_defined[defName] = index;
    }

    // What a node's closing brace settles: the child a Switch or LOD shows, a solid's points.
    void finishNode(Node& node) {
        if (node.kind == Kind::choosing) {
            const bool shown = node.chosen >= 0 && static_cast<std::uint64_t>(node.chosen) < node.children.size();
            const std::uint32_t child = shown ? node.children[static_cast<std::size_t>(node.chosen)] : 0;
            node.children.clear();
            if (shown) node.children.push_back(child);
        } else if (node.kind == Kind::solid) {
            addSolidPoints(node);
        }
    }

    void expectOpen(TokenKind kind, const char* what) {
        const Token token = m_lexer.next();
        if (token.kind != kind)
            throw ReadError{token.line, std::string("expected ") + what + ", found " + Shown(token)};
    }

    // The points that bound a Box, Cylinder, Cone or Sphere (vrml_solids.h), counted against the
    // round solids' limit.
    void addSolidPoints(Node& node) {
        const std::array<double, 3>& size = m_sizes[node.detail];
        node.firstPoint = m_points.size();
        AddSolidPoints(node.typeName, size, m_points);
        node.pointCount = m_points.size() - node.firstPoint;
        if (node.typeName != "Box") m_roundPoints += node.pointCount;
        if (m_roundPoints > kRoundPointsMax) {
            throw ReadError{m_lexer.line(), "Cylinder, Cone and Sphere nodes give more than " +
                                                std::to_string(kRoundPointsMax) + " points"};
        }
    }

    // One field of a node that is read.
    void field(const Token& name, const Frame& frame) {
        const std::uint32_t index = frame.node;
        Node& node = m_nodes[index];
        const Kind kind = node.kind;
        const std::string_view field = name.text;
        const bool grouping = kind == Kind::transform || kind == Kind::group || kind == Kind::choosing;
        if (grouping && field == ChildrenField(node)) {
            if (m_lexer.peek().kind == TokenKind::openBracket) {
                m_lexer.next();
                push(Frame{Frame::list, index, {}, frame.line});
            } else {
                startNode(m_lexer.next(), index, Slot::children);
            }
        } else if (kind == Kind::choosing && node.typeName == "Switch" && field == "whichChoice") {
            node.chosen = wholeNumber(m_lexer.next(), field);
        } else if (kind == Kind::transform && IsTransformField(field)) {
            readTransformField(field, m_transforms[node.detail]);
        } else if (kind == Kind::inlined && field == "url") {
            readUrls(m_inlineUrls[node.detail].urls);
        } else if (kind == Kind::shape && field == "geometry") {
            startNode(m_lexer.next(), index, Slot::geometry);
        } else if (kind == Kind::geometry && field == "coord") {
            startNode(m_lexer.next(), index, Slot::coord);
        } else if (kind == Kind::points && field == "point") {
            readPoints(node);
        } else if (kind == Kind::solid && SizeFieldOf(node.typeName, field) >= 0) {
            const int at = SizeFieldOf(node.typeName, field);
            readNumbers(&m_sizes[node.detail][at], node.typeName == "Box" ? 3 : 1, field);
        } else {
            skipValue(field);
        }
    }

    // Where a solid's field goes among its sizes (Box: x y z; the round ones: radius, height); -1
    // for a field that is not read.
    static int SizeFieldOf(std::string_view type, std::string_view field) {
        if (type == "Box") return field == "size" ? 0 : -1;
        if (field == (type == "Cone" ? "bottomRadius" : "radius")) return 0;
        if (field == "height" && type != "Sphere") return 1;
        return -1;
    }

    static bool IsTransformField(std::string_view field) {
        return field == "translation" || field == "rotation" || field == "scale" || field == "scaleOrientation" ||
               field == "center";
    }

    void readTransformField(std::string_view field, TransformFields& fields) {
        if (field == "translation") {
            readNumbers(fields.translation, 3, "translation");
        } else if (field == "rotation") {
            readNumbers(fields.rotation, 4, "rotation");
        } else if (field == "scale") {
            readNumbers(fields.scale, 3, "scale");
        } else if (field == "scaleOrientation") {
            readNumbers(fields.scaleOrientation, 4, "scaleOrientation");
        } else {
            readNumbers(fields.center, 3, "center");
        }
    }

    // `url "name"` or `url ["name" ...]`.
    void readUrls(std::vector<std::string>& urls) {
        if (m_lexer.peek().kind != TokenKind::openBracket) {
            urls.push_back(Unescaped(expectString("url")));
            return;
        }
        m_lexer.next();
        while (m_lexer.peek().kind != TokenKind::closeBracket) urls.push_back(Unescaped(expectString("url")));
        m_lexer.next();
    }

    std::string_view expectString(std::string_view field) {
        const Token token = m_lexer.next();
        if (token.kind != TokenKind::string) {
            throw ReadError{token.line, "expected a string in " + std::string(field) + ", found " + Shown(token)};
        }
        return token.text;
    }

    double number(const Token& token, std::string_view field) {
        std::string_view text = token.text;
        if (token.kind == TokenKind::number && !text.empty() && text[0] == '+') text.remove_prefix(1);
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (token.kind != TokenKind::number || error != std::errc() || end != text.data() + text.size() ||
            !std::isfinite(value)) {
            throw ReadError{token.line, "expected a number in " + std::string(field) + ", found " + Shown(token)};
        }
        return value;
    }

    // A whole number, decimal or 0x hexadecimal.
    std::int64_t wholeNumber(const Token& token, std::string_view field) {
        std::string_view text = token.text;
        if (token.kind == TokenKind::number && !text.empty() && text[0] == '+') text.remove_prefix(1);
        const bool negative = !text.empty() && text[0] == '-';
        if (negative) text.remove_prefix(1);
        const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        if (hexadecimal) text.remove_prefix(2);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, hexadecimal ? 16 : 10);
        if (token.kind != TokenKind::number || text.empty() || text[0] == '-' || error != std::errc() ||
            end != text.data() + text.size()) {
            throw ReadError{token.line, "expected a whole number in " + std::string(field) + ", found " + Shown(token)};
        }
        return negative ? -value : value;
    }

    void readNumbers(double* values, int count, std::string_view field) {
        for (int i = 0; i < count; ++i) values[i] = number(m_lexer.next(), field);
    }

    // `point [x y z, ...]` or a single `point x y z`.
    void readPoints(Node& node) {
        if (node.pointCount != 0) throw ReadError{m_lexer.line(), "a second point field in one Coordinate"};
        node.firstPoint = m_points.size();
        if (m_lexer.peek().kind != TokenKind::openBracket) {
            double xyz[3];
            readNumbers(xyz, 3, "point");
            m_points.push_back({xyz[0], xyz[1], xyz[2]});
            node.pointCount = 1;
            return;
        }
        const std::size_t open = m_lexer.next().line;
        double xyz[3];
        int filled = 0;
        for (;;) {
            const Token token = m_lexer.next();
            if (token.kind == TokenKind::closeBracket) break;
            if (token.kind == TokenKind::end) {
                throw ReadError{token.line,
                                "the file ends inside the point list opened at line " + std::to_string(open)};
            }
            xyz[filled++] = number(token, "point");
            if (filled == 3) {
                m_points.push_back({xyz[0], xyz[1], xyz[2]});
                filled = 0;
            }
        }
        if (filled != 0) {
            throw ReadError{m_lexer.line(), "the point list opened at line " + std::to_string(open) +
                                                " does not hold whole x y z triples"};
        }
        node.pointCount = m_points.size() - node.firstPoint;
    }

    // Passes over a field's value by its form: a list, a node, or a run of numbers and strings.
    void skipValue(std::string_view field) {
        const Token token = m_lexer.next();
        switch (token.kind) {
            case TokenKind::openBracket:
                skipBalanced(TokenKind::openBracket);
                return;
            case TokenKind::number:
            case TokenKind::string:
                while (m_lexer.peek().kind == TokenKind::number || m_lexer.peek().kind == TokenKind::string) {
                    m_lexer.next();
                }
                return;
            case TokenKind::word:
                if (token.text == "TRUE" || token.text == "FALSE" || token.text == "NULL") return;
                startNode(token, 0, Slot::discard);
                return;
            default:
                throw ReadError{token.line, "expected a value for " + std::string(field) + ", found " + Shown(token)};
        }
    }

    // Passes over everything up to the bracket that closes the one just read, checking that
    // brackets pair up.
    void skipBalanced(TokenKind opened) {
        std::vector<TokenKind> open{opened};
        while (!open.empty()) {
            const Token token = m_lexer.next();
            switch (token.kind) {
                case TokenKind::end:
                    throw ReadError{token.line, std::string("the file ends before the '") +
                                                    (open.back() == TokenKind::openBrace ? "}" : "]") +
                                                    "' of a node passed over"};
                case TokenKind::openBrace:
                case TokenKind::openBracket:
                    if (open.size() + m_frames.size() > kVrmlMaxDepth) {
                        throw ReadError{token.line,
                                        "brackets nested more than " + std::to_string(kVrmlMaxDepth) + " deep"};
                    }
                    open.push_back(token.kind);
                    break;
                case TokenKind::closeBrace:
                case TokenKind::closeBracket: {
                    const TokenKind expected =
                        token.kind == TokenKind::closeBrace ? TokenKind::openBrace : TokenKind::openBracket;
                    if (open.back() != expected) {
                        throw ReadError{token.line, std::string("expected '") +
                                                        (open.back() == TokenKind::openBrace ? "}" : "]") +
                                                        "', found " + Shown(token)};
                    }
                    open.pop_back();
                    break;
                }
                default:
                    break;
            }
        }
    }

    // The note's sentence on the file just read: each node type passed over that could have
    // held a shape, with the line where it first stands.
    void noteUnknownNodes() {
        if (m_unknownOrder.empty()) return;
        std::string sentence = m_files[m_file].path + ": passed over nodes it does not read: ";
        for (std::size_t i = 0; i < m_unknownOrder.size(); ++i) {
            sentence += (i == 0 ? "" : ", ") + std::string(m_unknownOrder[i]) + " (line " +
                        std::to_string(m_unknown[m_unknownOrder[i]]) + ")";
        }
        m_notes.push_back(std::move(sentence));
        m_unknownOrder.clear();
    }

    // The Inline nodes the file just read shows (those of a Switch's other choices are not read),
    // each read as the file its first acceptable url names. One none of whose urls is read is
    // named in the note and gives nothing, the rest of the model still being good; a file read
    // that is malformed makes the model unreadable.
    void readInlines(std::size_t firstNode) {
        std::vector<char> reached(m_nodes.size() - firstNode, 0);
        std::vector<std::uint32_t> pending(m_nodes[m_files[m_file].root].children);
        while (!pending.empty()) {
            const std::uint32_t index = pending.back();
            pending.pop_back();
            if (index < firstNode || reached[index - firstNode]) continue;
            reached[index - firstNode] = 1;
            pending.insert(pending.end(), m_nodes[index].children.begin(), m_nodes[index].children.end());
        }
        for (std::size_t index = firstNode; index < m_nodes.size() && index - firstNode < reached.size(); ++index) {
            if (reached[index - firstNode] && m_nodes[index].kind == Kind::inlined) {
                readInline(static_cast<std::uint32_t>(index));
            }
        }
    }

    void readInline(std::uint32_t index) {
        const InlineUrls& inlined = m_inlineUrls[m_nodes[index].detail];
        const SourceFile& holder = m_files[m_file];
        const std::string where = holder.path + ":" + std::to_string(inlined.line) + ": Inline not read: ";
        if (inlined.urls.empty()) {
            m_notes.push_back(where + "it names no file");
            return;
        }
        if (holder.depth >= kVrmlMaxInlineDepth) {
            m_notes.push_back(where + "Inline nodes nested more than " + std::to_string(kVrmlMaxInlineDepth) + " deep");
            return;
        }
        std::string reasons;
        for (const std::string& url : inlined.urls) {
            std::string refusal = RefusalOf(url);
            std::string path;
            if (refusal.empty()) {
                path = PathBeside(holder.path, url);
                if (isOnInlineChain(NormalPath(path))) refusal = "is a file that inlines it";
            }
            const std::string* text = refusal.empty() ? load(path) : nullptr;
            if (refusal.empty() && text == nullptr) {
                refusal = m_loadFile != nullptr && *m_loadFile ? "names no file that can be read"
                                                               : "is not read: no files are at hand";
            }
            if (!refusal.empty()) {
                reasons += (reasons.empty() ? "" : ", ") + Quoted(url) + " " + refusal;
                continue;
            }
            if (text->size() > m_bytesLeft) {
                throw ReadError{inlined.line, Quoted(url) + " makes the model and its inlined files larger than the " +
                                                  SizeText(m_maxBytes) + " a model may have"};
            }
            m_bytesLeft -= text->size();
            m_files.push_back(SourceFile{path, NormalPath(path), *text, index, m_file, inlined.line, holder.depth + 1});
            return;
        }
        m_notes.push_back(where + reasons);
    }

    // Whether `path` is the file holding the Inline or one that inlines it: reading it again
    // would go round without end.
    bool isOnInlineChain(const std::string& path) const {
        for (std::size_t file = m_file; file != kNoFile; file = m_files[file].holder) {
            if (m_files[file].normalPath == path) return true;
        }
        return false;
    }

    // The text of a file read for an Inline, fetched once however many Inline nodes name it.
    const std::string* load(const std::string& path) {
        const auto known = m_loaded.find(path);
        if (known != m_loaded.end()) return known->second;
        const std::string* text = nullptr;
        if (m_loadFile != nullptr && *m_loadFile) {
            std::optional<std::string> loaded = (*m_loadFile)(path, m_bytesLeft);
            if (loaded) {
                text = &m_texts.emplace_back(std::move(*loaded));
                m_inlinedFiles.push_back(path);
            }
        }
        m_loaded.emplace(path, text);
        return text;
    }

    // The points of every node reached from the file's top, each copy through its transforms.
    std::vector<ModelPoint> flatten() {
        std::vector<Affine> matrices;
        matrices.reserve(m_transforms.size());
        for (const TransformFields& fields : m_transforms) matrices.push_back(fields.matrix());
        const std::size_t pointLimit = kCopyFactor * m_points.size() + kCopyAllowance;
        const std::size_t visitLimit = kCopyFactor * m_nodes.size() + kCopyAllowance;
        std::size_t visits = 0;
        std::vector<ModelPoint> points;
        std::vector<std::pair<std::uint32_t, Affine>> pending{{0, Affine{}}};
        while (!pending.empty()) {
            const auto [index, placed] = pending.back();
            pending.pop_back();
            const Node& node = m_nodes[index];
            if (++visits > visitLimit || points.size() + node.pointCount > pointLimit) {
                throw ReadError{m_topEndLine, "DEF/USE copies unfold into more than " + std::to_string(pointLimit) +
                                                  " points or " + std::to_string(visitLimit) + " nodes"};
            }
            for (std::size_t i = 0; i < node.pointCount; ++i) {
                const ModelPoint p = placed.apply(m_points[node.firstPoint + i]);
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                    throw ReadError{m_topEndLine, "a point beyond the range of numbers once transformed"};
                }
                points.push_back(p);
            }
            const Affine inner = node.kind == Kind::transform ? Compose(placed, matrices[node.detail]) : placed;
            for (const std::uint32_t child : node.children) pending.emplace_back(child, inner);
        }
        return points;
    }

    Lexer m_lexer{std::string_view()};
    std::vector<Node> m_nodes;
    std::vector<TransformFields> m_transforms;
    std::vector<std::array<double, 3>> m_sizes;
    std::vector<InlineUrls> m_inlineUrls;
    std::vector<ModelPoint> m_points;
    std::size_t m_roundPoints = 0;
    std::vector<Frame> m_frames;
    std::unordered_map<std::string_view, std::uint32_t> m_defined;  // the current file's DEF names
    std::unordered_map<std::string_view, std::size_t> m_unknown;    // the current file's unread node types
    std::vector<std::string_view> m_unknownOrder;

    std::vector<SourceFile> m_files;
    std::size_t m_file = 0;  // the one being read
    std::size_t m_topEndLine = 0;
    std::uint64_t m_maxBytes = 0;
    std::uint64_t m_bytesLeft;
    const VrmlFileLoader* m_loadFile;
    std::deque<std::string> m_texts;  // of the files read for Inline nodes, where the nodes' names point
    std::unordered_map<std::string, const std::string*> m_loaded;
    std::vector<std::string> m_inlinedFiles;
    std::vector<std::string> m_notes;
};

VrmlModel Read(std::string_view text, const std::string& path, std::uint64_t maxBytes, const VrmlFileLoader* loadFile) {
    VrmlModel model;
    Reader reader(maxBytes, loadFile);
    try {
        model.points = reader.read(text, path);
        if (model.points.empty()) model.error = path + ": the model holds no shape with points";
    } catch (const ReadError& error) {
        model.error = reader.place(error.line) + ": " + error.message + reader.inlinedFrom();
    } catch (const std::bad_alloc&) {
        model.error = path + ": too large to read into memory";
    }
    if (!model.error.empty()) model.points = {};
    model.note = reader.note();
    model.inlinedFiles = reader.inlinedFiles();
    return model;
}

}  // namespace

VrmlModel ReadVrml(std::string_view text, const std::string& fileName) {
    return Read(text, fileName, std::numeric_limits<std::uint64_t>::max(), nullptr);
}

VrmlModel ReadVrml(std::string_view text, const std::string& path, std::uint64_t maxBytes,
                   const VrmlFileLoader& loadFile) {
    return Read(text, path, maxBytes, &loadFile);
}

std::optional<std::string> LoadVrmlFile(const std::string& path, std::uint64_t maxBytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    const std::uint64_t wanted = maxBytes == std::numeric_limits<std::uint64_t>::max() ? maxBytes : maxBytes + 1;
    std::string text;
    std::vector<char> buffer(std::size_t{1} << 16);
    while (text.size() < wanted) {
        in.read(buffer.data(),
                static_cast<std::streamsize>(std::min<std::uint64_t>(buffer.size(), wanted - text.size())));
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace corvane
