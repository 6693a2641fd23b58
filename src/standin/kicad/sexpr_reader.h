// A small, strict reader of the S-expressions that KiCad writes its boards in.
//
// The text is one list, with blanks, tabs and line ends around it. A list is "(", any number of
// elements separated by white space, and ")"; an element is a list, a symbol (a run of characters
// other than white space, control characters, "(", ")" and a double quote: kicad_pcb, F.Cu,
// -1.27, *.Cu) or a quoted text ("...", on one line, where \" \\ \n \r \t \a \b \f \v stand for
// their characters). Anything else stops the reader with a DesignError that names the file, the
// line and the column (lines counted from 1 at each line feed, columns from 1 in characters of
// the UTF-8 text), for example
//   board.kicad_pcb: line 12, column 7: ")" without an open list
// Lists may nest 256 levels deep; the reader keeps its own stack, never the call stack.
//
// A board of megabytes is a few large blocks in memory: all elements lie in one vector, each
// list's elements side by side, 16 bytes an element, and atoms are views of the text read. A
// file of more than 1 GiB is refused: an element's place in it takes 30 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class SexprNode {
public:
    enum class Kind : std::uint8_t { List, Symbol, Text };

    Kind kind() const { return static_cast<Kind>(m_kindAndOffset >> kOffsetBits); }
    bool isList() const { return kind() == Kind::List; }
    bool isAtom() const { return kind() != Kind::List; }
    // Where the element begins in the text (its "(", first character or opening quote), in bytes.
    std::uint32_t offset() const { return m_kindAndOffset & kOffsetMask; }
    // A symbol's characters, or a quoted text without its quotes and escapes; "" for a list.
    std::string_view atom() const { return isAtom() ? std::string_view(m_atom, m_size) : std::string_view(); }
    // A list's elements; none for an atom.
    std::span<const SexprNode> items() const {
        return isList() ? std::span<const SexprNode>(m_items, m_size) : std::span<const SexprNode>();
    }
    // The list's first element when it is a symbol ("footprint" for (footprint ...)), else "".
    std::string_view head() const;
    // The first element list whose head is `name`, or nullptr.
    const SexprNode* find(std::string_view name) const;

    // The largest text whose places an element can hold.
    static constexpr std::size_t kMaxTextSize = std::size_t{1} << 30;

private:
    friend class SexprReader;
    static constexpr std::uint32_t kOffsetBits = 30;
    static constexpr std::uint32_t kOffsetMask = (std::uint32_t{1} << kOffsetBits) - 1;

    void start(Kind kind, std::size_t offset) {
        m_kindAndOffset = static_cast<std::uint32_t>(kind) << kOffsetBits | static_cast<std::uint32_t>(offset);
    }

    union {
        const char* m_atom = nullptr;
        const SexprNode* m_items;
        std::size_t m_firstItem;  // while reading: the arena index of the list's first element
    };
    std::uint32_t m_size = 0;           // the atom's length in bytes, or the list's number of elements
    std::uint32_t m_kindAndOffset = 0;  // the kind in the top two bits, the offset below them
};

static_assert(sizeof(SexprNode) <= 16, "an element takes a pointer and two 32-bit fields");

inline constexpr std::size_t kSexprMaxDepth = 256;

// Line and column of a byte offset in a text, as messages count them.
struct SexprPlace {
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};
SexprPlace PlaceInText(std::string_view text, std::size_t offset);

// What was read: the elements and the unescaped quoted texts. Atoms view the text given to
// ReadSexpr, which must outlive the document, or the document's own buffer.
class SexprDocument {
public:
    const SexprNode& root() const { return m_nodes.back(); }
    // "<name>: line L, column C: <what>" for the place where `node` begins.
    std::string message(const SexprNode& node, std::string_view what) const;

private:
    friend class SexprReader;
    std::string_view m_text;
    std::string m_name;
    std::vector<SexprNode> m_nodes;  // every element; each list's elements side by side; the root last
    std::vector<char> m_texts;       // quoted texts that held escapes, without them
};

// Reads `text`; `name` stands for the file in messages. A UTF-8 byte-order mark at the start is
// passed over. The lists directly inside the outermost one whose head is one of `skippedHeads`
// are read as strictly as any (the same faults, the same messages) but kept nowhere: the
// outermost list holds the other elements only.
SexprDocument ReadSexpr(std::string_view text, std::string_view name,
                        std::span<const std::string_view> skippedHeads = {});

}  // namespace corvane
