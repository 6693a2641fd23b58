#include "models/vrml_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>

namespace corvane {
namespace {

// An affine transform: the rows of a 3x3 matrix, each followed by its translation.
struct Affine {
    double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

    ModelPoint apply(const ModelPoint& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
};

// a * b: b applied first.
Affine Compose(const Affine& a, const Affine& b) {
    Affine r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            double sum = col == 3 ? a.m[row * 4 + 3] : 0.0;
            for (int k = 0; k < 3; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + col];
            r.m[row * 4 + col] = sum;
        }
    }
    return r;
}

Affine Translation(const double t[3], double sign) {
    Affine r;
    r.m[3] = sign * t[0];
    r.m[7] = sign * t[1];
    r.m[11] = sign * t[2];
    return r;
}

// The rotation by `angle` radians about the axis (VRML's right-handed axis-angle); no axis, no turn.
Affine Rotation(const double axisAngle[4], double sign) {
    Affine r;
    const double length =
        std::sqrt(axisAngle[0] * axisAngle[0] + axisAngle[1] * axisAngle[1] + axisAngle[2] * axisAngle[2]);
    if (!(length > 0)) return r;
    const double x = axisAngle[0] / length, y = axisAngle[1] / length, z = axisAngle[2] / length;
    const double c = std::cos(sign * axisAngle[3]), s = std::sin(sign * axisAngle[3]), t = 1 - c;
    const double rows[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                            t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) r.m[row * 4 + col] = rows[row * 3 + col];
    }
    return r;
}

Affine Scaling(const double s[3]) {
    Affine r;
    r.m[0] = s[0];
    r.m[5] = s[1];
    r.m[10] = s[2];
    return r;
}

// A Transform node's fields and the matrix they make: T * C * R * SR * S * -SR * -C.
struct TransformFields {
    double translation[3] = {0, 0, 0};
    double rotation[4] = {0, 0, 1, 0};
    double scale[3] = {1, 1, 1};
    double scaleOrientation[4] = {0, 0, 1, 0};
    double center[3] = {0, 0, 0};

    Affine matrix() const {
        Affine r = Translation(translation, 1);
        r = Compose(r, Translation(center, 1));
        r = Compose(r, Rotation(rotation, 1));
        r = Compose(r, Rotation(scaleOrientation, 1));
        r = Compose(r, Scaling(scale));
        r = Compose(r, Rotation(scaleOrientation, -1));
        return Compose(r, Translation(center, -1));
    }
};

// What a node gives: grouping nodes pass on their children (a Transform through its matrix), a
// Shape its geometry, a geometry node its Coordinate, and a Coordinate (or a Box) its points.
enum class Kind : std::uint8_t { root, transform, group, shape, geometry, points, passedOver };

struct Node {
    Kind kind = Kind::group;
    std::string_view typeName;
    std::vector<std::uint32_t> children;
    std::size_t firstPoint = 0;
    std::size_t pointCount = 0;
    std::uint32_t transform = 0;  // index in the transforms, for Kind::transform
};

// Where a node may stand, and so which kinds fit there.
enum class Slot { children, geometry, coord, discard };

struct ReadError {
    std::size_t line;
    std::string message;
};

enum class TokenKind { end, openBrace, closeBrace, openBracket, closeBracket, word, number, string };

struct Token {
    TokenKind kind = TokenKind::end;
    std::string_view text;
    std::size_t line = 0;
};

std::string Shown(const Token& token) {
    switch (token.kind) {
        case TokenKind::end:
            return "the end of the file";
        case TokenKind::string:
            return "a string";
        default: {
            std::string text(token.text.substr(0, 40));
            for (char& c : text) {
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
            }
            return "'" + text + "'";
        }
    }
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : m_text(text) {}

    Token next() {
        if (m_hasPeeked) {
            m_hasPeeked = false;
            return m_peeked;
        }
        return scan();
    }
    const Token& peek() {
        if (!m_hasPeeked) {
            m_peeked = scan();
            m_hasPeeked = true;
        }
        return m_peeked;
    }
    std::size_t line() const { return m_line; }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; }
    static bool EndsWord(char c) {
        return IsSpace(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' || c == '#';
    }

    Token scan() {
        for (;;) {
            while (m_pos < m_text.size() && IsSpace(m_text[m_pos])) {
                if (m_text[m_pos] == '\n') ++m_line;
                ++m_pos;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '#') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
                continue;
            }
            break;
        }
        Token token;
        token.line = m_line;
        if (m_pos >= m_text.size()) return token;
        const char c = m_text[m_pos];
        const std::size_t start = m_pos;
        switch (c) {
            case '{':
                token.kind = TokenKind::openBrace;
                break;
            case '}':
                token.kind = TokenKind::closeBrace;
                break;
            case '[':
                token.kind = TokenKind::openBracket;
                break;
            case ']':
                token.kind = TokenKind::closeBracket;
                break;
            case '"': {
                ++m_pos;
                while (m_pos < m_text.size() && m_text[m_pos] != '"') {
                    if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size()) ++m_pos;
                    if (m_text[m_pos] == '\n') ++m_line;
                    ++m_pos;
                }
                if (m_pos >= m_text.size()) throw ReadError{token.line, "a string that is never closed"};
                token.kind = TokenKind::string;
                token.text = m_text.substr(start + 1, m_pos - start - 1);
                ++m_pos;
                return token;
            }
            default: {
                while (m_pos < m_text.size() && !EndsWord(m_text[m_pos])) {
                    if (static_cast<unsigned char>(m_text[m_pos]) < 0x20) {
                        throw ReadError{m_line, "a control character (byte " +
                                                    std::to_string(static_cast<unsigned char>(m_text[m_pos])) +
                                                    ") outside a string"};
                    }
                    ++m_pos;
                }
                token.text = m_text.substr(start, m_pos - start);
                const bool numeric = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
                token.kind = numeric ? TokenKind::number : TokenKind::word;
                return token;
            }
        }
        token.text = m_text.substr(start, 1);
        ++m_pos;
        return token;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
    Token m_peeked;
    bool m_hasPeeked = false;
};

// DEF/USE copies may multiply the points (and nodes) written in the file by at most this
// factor, plus a fixed allowance, before the model is refused: a few bytes cannot unfold
// into an exponential number of copies.
constexpr std::size_t kCopyFactor = 8;
constexpr std::size_t kCopyAllowance = 1000000;

class Reader {
public:
    explicit Reader(std::string_view text) : m_lexer(text) {}

    std::vector<ModelPoint> read() {
        m_nodes.push_back(Node{Kind::root, "the file", {}, 0, 0, 0});
        m_frames.push_back(Frame{Frame::list, 0, {}, 0});
        while (!m_frames.empty()) {
            const Frame frame = m_frames.back();
            const Token token = m_lexer.next();
            if (frame.type == Frame::list) {
                if (frame.node == 0 && token.kind == TokenKind::end) {
                    m_frames.pop_back();
                } else if (frame.node != 0 && token.kind == TokenKind::closeBracket) {
                    m_frames.pop_back();
                } else if (token.kind == TokenKind::end) {
                    throw ReadError{token.line,
                                    "the file ends inside the children of " + Described(frame) + ": expected ']'"};
                } else {
                    startNode(token, frame.node, Slot::children);
                }
            } else if (token.kind == TokenKind::closeBrace) {
                if (!frame.defName.empty()) m_defined[frame.defName] = frame.node;
                m_frames.pop_back();
            } else if (token.kind == TokenKind::word) {
                field(token, frame);
            } else {
                throw ReadError{token.line,
                                "expected a field name or '}' in " + Described(frame) + ", found " + Shown(token)};
            }
        }
        return flatten();
    }

private:
    struct Frame {
        enum Type { list, body } type;
        std::uint32_t node;
        std::string_view defName;
        std::size_t line;
    };

    std::string Described(const Frame& frame) const {
        if (frame.node == 0) return "the file";
        return std::string(m_nodes[frame.node].typeName) + " (line " + std::to_string(frame.line) + ")";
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
        if (type == "Group" || type == "Collision" || type == "Anchor") return Kind::group;
        if (type == "Shape") return Kind::shape;
        if (type == "IndexedFaceSet" || type == "IndexedLineSet" || type == "PointSet") return Kind::geometry;
        if (type == "Coordinate" || type == "Box") return Kind::points;
        return Kind::passedOver;
    }

    static bool Fits(Kind kind, Slot slot, std::string_view type) {
        switch (slot) {
            case Slot::children:
                return kind == Kind::transform || kind == Kind::group || kind == Kind::shape;
            case Slot::geometry:
                return kind == Kind::geometry || type == "Box";
            case Slot::coord:
                return type == "Coordinate";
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
        const Kind kind = KindOf(token.text);
        if (kind == Kind::passedOver || slot == Slot::discard) {
            skipBalanced(TokenKind::openBrace);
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
            node.transform = static_cast<std::uint32_t>(m_transforms.size());
            m_transforms.emplace_back();
        }
        if (token.text == "Box") {
            // The default size until a size field says otherwise.
            node.firstPoint = m_points.size();
            node.pointCount = 8;
            m_points.resize(m_points.size() + 8);
            setBox(node, 2, 2, 2);
        }
        m_nodes.push_back(std::move(node));
        m_nodes[parent].children.push_back(index);
        push(Frame{Frame::body, index, defName, token.line});
    }

    void expectOpen(TokenKind kind, const char* what) {
        const Token token = m_lexer.next();
        if (token.kind != kind)
            throw ReadError{token.line, std::string("expected ") + what + ", found " + Shown(token)};
    }

    void setBox(const Node& node, double sx, double sy, double sz) {
        for (std::size_t i = 0; i < 8; ++i) {
            m_points[node.firstPoint + i] = {(i & 1 ? 0.5 : -0.5) * sx, (i & 2 ? 0.5 : -0.5) * sy,
                                             (i & 4 ? 0.5 : -0.5) * sz};
        }
    }

    // One field of a node that is read.
    void field(const Token& name, const Frame& frame) {
        const std::uint32_t index = frame.node;
        const Kind kind = m_nodes[index].kind;
        const std::string_view field = name.text;
        if ((kind == Kind::transform || kind == Kind::group) && field == "children") {
            if (m_lexer.peek().kind == TokenKind::openBracket) {
                m_lexer.next();
                push(Frame{Frame::list, index, {}, frame.line});
            } else {
                startNode(m_lexer.next(), index, Slot::children);
            }
        } else if (kind == Kind::transform && IsTransformField(field)) {
            readTransformField(field, m_transforms[m_nodes[index].transform]);
        } else if (kind == Kind::shape && field == "geometry") {
            startNode(m_lexer.next(), index, Slot::geometry);
        } else if (kind == Kind::geometry && field == "coord") {
            startNode(m_lexer.next(), index, Slot::coord);
        } else if (kind == Kind::points && field == "point" && m_nodes[index].typeName == "Coordinate") {
            readPoints(m_nodes[index]);
        } else if (kind == Kind::points && field == "size" && m_nodes[index].typeName == "Box") {
            double size[3];
            readNumbers(size, 3, "size");
            setBox(m_nodes[index], size[0], size[1], size[2]);
        } else {
            skipValue(field);
        }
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
                throw ReadError{m_lexer.line(), "DEF/USE copies unfold into more than " + std::to_string(pointLimit) +
                                                    " points or " + std::to_string(visitLimit) + " nodes"};
            }
            for (std::size_t i = 0; i < node.pointCount; ++i) {
                const ModelPoint p = placed.apply(m_points[node.firstPoint + i]);
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                    throw ReadError{m_lexer.line(), "a point beyond the range of numbers once transformed"};
                }
                points.push_back(p);
            }
            const Affine inner = node.kind == Kind::transform ? Compose(placed, matrices[node.transform]) : placed;
            for (const std::uint32_t child : node.children) pending.emplace_back(child, inner);
        }
        return points;
    }

    Lexer m_lexer;
    std::vector<Node> m_nodes;
    std::vector<TransformFields> m_transforms;
    std::vector<ModelPoint> m_points;
    std::vector<Frame> m_frames;
    std::unordered_map<std::string_view, std::uint32_t> m_defined;
};

}  // namespace

VrmlModel ReadVrml(std::string_view text, const std::string& fileName) {
    VrmlModel model;
    const std::string_view header = "#VRML V2.0";
    if (text.substr(0, header.size()) != header) {
        model.error = fileName + ":1: expected the VRML 2.0 header '#VRML V2.0 utf8'" +
                      (text.substr(0, 10) == "#VRML V1.0" ? std::string(", found VRML 1.0, which is not read") : "");
        return model;
    }
    try {
        Reader reader(text);
        model.points = reader.read();
        if (model.points.empty()) model.error = fileName + ": the model holds no shape with points";
    } catch (const ReadError& error) {
        model.error = fileName + ":" + std::to_string(error.line) + ": " + error.message;
    } catch (const std::bad_alloc&) {
        model.error = fileName + ": too large to read into memory";
    }
    if (!model.error.empty()) model.points = {};
    return model;
}

}  // namespace corvane
