#include "standin/kicad/sexpr_reader.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <new>

#include "standin/design_loader.h"

namespace corvane {

std::string_view SexprNode::head() const {
    if (!isList() || m_size == 0 || m_items[0].kind() != Kind::Symbol) return {};
    return m_items[0].atom();
}

const SexprNode* SexprNode::find(std::string_view name) const {
    for (const SexprNode& item : items()) {
        if (item.head() == name) return &item;
    }
    return nullptr;
}

SexprPlace PlaceInText(std::string_view text, std::size_t offset) {
    SexprPlace place;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++place.column;  // a character begins here; UTF-8 continuation bytes do not count
        }
    }
    return place;
}

std::string SexprDocument::message(const SexprNode& node, std::string_view what) const {
    const SexprPlace place = PlaceInText(m_text, node.offset());
    std::string out = m_name;
    out += ": line " + std::to_string(place.line) + ", column " + std::to_string(place.column) + ": ";
    out += what;
    return out;
}

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// What each byte is between the elements of a list, looked up once per byte: a board is read a
// byte at a time, tracks and zones included.
constexpr std::uint8_t kWhite = 1;
constexpr std::uint8_t kSymbol = 2;  // a byte of a word: no white space, control, parenthesis or quote
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0x20; c < 0x100; ++c) table[static_cast<std::size_t>(c)] = kSymbol;
    for (const char c : {'(', ')', '"', ' '}) table[static_cast<unsigned char>(c)] = 0;
    for (const char c : {' ', '\t', '\n', '\r'}) table[static_cast<unsigned char>(c)] = kWhite;
    return table;
}();
bool IsWhite(char c) { return kByteClass[static_cast<unsigned char>(c)] == kWhite; }
bool IsSymbolChar(char c) { return kByteClass[static_cast<unsigned char>(c)] == kSymbol; }

// The character that a backslash escape stands for, or 0 for an unknown one.
char Unescaped(char c) {
    switch (c) {
        case '"':
        case '\\':
            return c;
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'v':
            return '\v';
        default:
            return 0;
    }
}

std::string CharacterName(char c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return buffer;
}

}  // namespace

class SexprReader {
public:
    SexprReader(std::string_view text, std::string_view name, std::span<const std::string_view> skippedHeads,
                SexprDocument& document)
        : m_text(text), m_skippedHeads(skippedHeads), m_document(document) {
        m_document.m_text = text;
        m_document.m_name.assign(name);
    }

    void read() {
        if (m_text.size() > SexprNode::kMaxTextSize) fail("the file is too large");
        reserveArena();
        if (m_text.starts_with("\xEF\xBB\xBF")) m_at = 3;  // a byte-order mark
        skipWhite();
        if (atEnd()) fail("the file is empty; expected \"(\"");
        if (peek() != '(') fail("expected \"(\" at the start of the file");
        open();
        while (!m_open.empty()) {
            skipWhite();
            if (atEnd()) {
                fail("missing \")\" for the list that opens at " + placeText(m_open.back().offset()));
            }
            const char c = peek();
            if (c == ')') {
                ++m_at;
                close();
            } else if (c == '(') {
                if (m_open.size() >= kSexprMaxDepth) fail("lists nested more than 256 levels deep");
                open();
            } else if (c == '"') {
                keep(readText());
            } else if (IsSymbolChar(c)) {
                keep(readSymbol());
            } else {
                fail("unexpected character " + CharacterName(c));
            }
        }
        skipWhite();
        if (!atEnd()) {
            fail(peek() == ')' ? "\")\" without an open list" : "more text after the list that the file holds");
        }
        // The arena is complete: the elements' places become addresses.
        std::vector<SexprNode>& nodes = m_document.m_nodes;
        for (SexprNode& node : nodes) {
            if (node.isList()) node.m_items = nodes.data() + node.m_firstItem;
        }
    }

private:
    // Room for the elements of a usual board at once, so that the arena is never copied as it
    // grows (a third of the time of a board of hundreds of megabytes): only the part used is ever
    // touched. Not where address space is scarce, and without it when it cannot be had.
    void reserveArena() {
        if constexpr (sizeof(void*) >= 8) {
            try {
                m_document.m_nodes.reserve(m_text.size() / 8);
            } catch (const std::bad_alloc&) {
                // The arena grows as it must.
            }
        }
    }

    bool atEnd() const { return m_at == m_text.size(); }
    char peek() const { return m_text[m_at]; }

    void skipWhite() {
        while (!atEnd() && IsWhite(peek())) ++m_at;
    }

    std::string placeText(std::size_t offset) const {
        const SexprPlace place = PlaceInText(m_text, offset);
        return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
    }
    [[noreturn]] void fail(const std::string& what) const { failAt(m_at, what); }
    [[noreturn]] void failAt(std::size_t offset, const std::string& what) const {
        throw DesignError(m_document.m_name + ": " + placeText(offset) + ": " + what);
    }

    SexprNode startNode(SexprNode::Kind kind) const {
        SexprNode node;
        node.start(kind, m_at);
        return node;
    }

    // The elements of the innermost open list, gathered until it closes.
    std::vector<SexprNode>& elements() { return m_elements[m_open.size() - 1]; }

    void open() {
        m_open.push_back(startNode(SexprNode::Kind::List));
        ++m_at;  // "("
        if (m_elements.size() < m_open.size()) m_elements.emplace_back();
    }

    // An atom read: an element of the innermost list, unless that list is skipped. The first
    // element of a list inside the outermost one decides whether the list is skipped.
    void keep(const SexprNode& atom) {
        if (m_skipping) return;
        std::vector<SexprNode>& gathered = elements();
        if (m_open.size() == 2 && gathered.empty() && atom.kind() == SexprNode::Kind::Symbol) {
            for (const std::string_view head : m_skippedHeads) {
                if (atom.atom() == head) {
                    m_skipping = true;
                    return;
                }
            }
        }
        gathered.push_back(atom);
    }

    // Moves the innermost list's elements side by side into the arena; the list itself becomes
    // an element of the list around it, or, for the outermost, the arena's last node.
    void close() {
        if (m_skipping) {
            // A list inside a skipped one leaves nothing; the skipped one itself ends here.
            if (m_open.size() == 2) m_skipping = false;
            m_open.pop_back();
            return;
        }
        std::vector<SexprNode>& nodes = m_document.m_nodes;
        std::vector<SexprNode>& gathered = elements();
        SexprNode list = m_open.back();
        list.m_firstItem = nodes.size();
        list.m_size = static_cast<std::uint32_t>(gathered.size());
        nodes.insert(nodes.end(), gathered.begin(), gathered.end());
        gathered.clear();
        m_open.pop_back();
        if (m_open.empty()) {
            nodes.push_back(list);
        } else {
            elements().push_back(list);
        }
        // The arena grows as lists close; the elements of a skipped list never reach it.
    }

    SexprNode readSymbol() {
        SexprNode node = startNode(SexprNode::Kind::Symbol);
        const std::size_t begin = m_at;
        // A double quote after the first character is part of the word, as KiCad reads it
        // (KiCad 5 writes texts such as 0.96" bare).
        while (!atEnd() && (IsSymbolChar(peek()) || peek() == '"')) ++m_at;
        node.m_atom = m_text.data() + begin;
        node.m_size = static_cast<std::uint32_t>(m_at - begin);
        return node;
    }

    SexprNode readText() {
        SexprNode node = startNode(SexprNode::Kind::Text);
        ++m_at;  // the opening quote
        const std::size_t begin = m_at;
        std::vector<char>& texts = m_document.m_texts;
        std::size_t unescapedBegin = 0;
        bool escaped = false;
        while (true) {
            if (atEnd()) failAt(node.offset(), "the quoted text has no closing quote");
            const char c = peek();
            if (c == '"') break;
            if (c == '\\') {
                if (!escaped) {
                    // The unescaped texts never outgrow the text read, so the buffer never moves.
                    if (texts.capacity() < m_text.size()) texts.reserve(m_text.size());
                    escaped = true;
                    unescapedBegin = texts.size();
                    texts.insert(texts.end(), m_text.begin() + static_cast<std::ptrdiff_t>(begin),
                                 m_text.begin() + static_cast<std::ptrdiff_t>(m_at));
                }
                ++m_at;
                if (atEnd()) failAt(node.offset(), "the quoted text has no closing quote");
                const char meant = Unescaped(peek());
                if (meant == 0) fail("unknown escape \"\\" + std::string(1, peek()) + "\" in a quoted text");
                texts.push_back(meant);
                ++m_at;
                continue;
            }
            if (c == '\n' || c == '\r') failAt(node.offset(), "the quoted text has no closing quote");
            if (IsControl(c) && c != '\t') fail("unexpected character " + CharacterName(c) + " in a quoted text");
            if (escaped) texts.push_back(c);
            ++m_at;
        }
        if (escaped) {
            node.m_atom = texts.data() + unescapedBegin;
            node.m_size = static_cast<std::uint32_t>(texts.size() - unescapedBegin);
        } else {
            node.m_atom = m_text.data() + begin;
            node.m_size = static_cast<std::uint32_t>(m_at - begin);
        }
        ++m_at;  // the closing quote
        if (!atEnd() && IsSymbolChar(peek())) fail("expected white space or a parenthesis after the quoted text");
        return node;
    }

    std::string_view m_text;
    std::span<const std::string_view> m_skippedHeads;
    SexprDocument& m_document;
    std::size_t m_at = 0;
    bool m_skipping = false;                         // inside a skipped list
    std::vector<SexprNode> m_open;                   // the lists not yet closed, outermost first
    std::vector<std::vector<SexprNode>> m_elements;  // by depth: the elements gathered so far
};

SexprDocument ReadSexpr(std::string_view text, std::string_view name, std::span<const std::string_view> skippedHeads) {
    SexprDocument document;
    SexprReader(text, name, skippedHeads, document).read();
    return document;
}

}  // namespace corvane
