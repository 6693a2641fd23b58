// The S-expression reader: what it builds from a text, and the message of every text it refuses.
#include "standin/kicad/sexpr_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/design_loader.h"

namespace corvane {
namespace {

TEST(SexprReader, ReadsListsSymbolsAndTextsWithTheirPlaces) {
    // The root holds five items, its head included: the symbol kicad_pcb, the version list, the
    // name list, an empty list and -1.27.
    const std::string text = "(kicad_pcb (version 20211014)\n  (name \"a \\\"b\\\"\\n\" \"plain\") () -1.27)";
    const SexprDocument document = ReadSexpr(text, "board.kicad_pcb");
    const SexprNode& root = document.root();
    ASSERT_EQ(root.head(), "kicad_pcb");
    ASSERT_EQ(root.items().size(), 5u);

    const SexprNode& version = root.items()[1];
    EXPECT_EQ(version.head(), "version");
    // Numbers are not converted: they stay symbols whose atom is the text as written, so the sign
    // and decimals of -1.27 survive too.
    EXPECT_EQ(version.items()[1].kind(), SexprNode::Kind::Symbol);
    EXPECT_EQ(version.items()[1].atom(), "20211014");

    const SexprNode* name = root.find("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->items()[1].kind(), SexprNode::Kind::Text);
    EXPECT_EQ(name->items()[1].atom(), "a \"b\"\n");
    EXPECT_EQ(name->items()[2].atom(), "plain");
    EXPECT_EQ(document.message(*name, "here"), "board.kicad_pcb: line 2, column 3: here");

    EXPECT_TRUE(root.items()[3].isList());
    EXPECT_TRUE(root.items()[3].items().empty());
    // An empty list answers an empty head instead of failing, so callers can compare heads without
    // first checking the size.
    EXPECT_EQ(root.items()[3].head(), "");
    EXPECT_EQ(root.items()[4].atom(), "-1.27");
    EXPECT_EQ(root.find("absent"), nullptr);
}

TEST(SexprReader, CountsColumnsInCharacters) {
    // Each of the two accented letters takes two bytes in UTF-8. Counted in characters, b is at
    // column 8; counted in bytes it would be at 10.
    const std::string text = "(a\n  \"\xc3\xa9\xc3\xa9\" b)";
    const SexprDocument document = ReadSexpr(text, "f");
    const SexprNode& b = document.root().items()[2];
    EXPECT_EQ(document.message(b, "b"), "f: line 2, column 8: b");
}

TEST(SexprReader, NestsAsDeepAsAllowedWithoutTheCallStack) {
    // Exactly the limit, which must pass; the too_deep case below has one list more and must fail.
    const std::size_t depth = kSexprMaxDepth;
    const std::string text = std::string(depth, '(') + std::string(depth, ')');
    const SexprDocument document = ReadSexpr(text, "f");
    const SexprNode* node = &document.root();
    // The root is level 1, so depth - 1 steps lead to the innermost list. The assertion inside
    // stops the test before items()[0] is taken from an empty list.
    for (std::size_t level = 1; level < depth; ++level) {
        ASSERT_EQ(node->items().size(), 1u);
        node = &node->items()[0];
    }
    EXPECT_TRUE(node->items().empty());
}

struct WordCase {
    const char* name;
    const char* text;
    std::vector<std::string> atoms;  // the elements after the list's head
};
class SexprWordsWithQuotes : public ::testing::TestWithParam<WordCase> {};

// A double quote after a bare word's first character belongs to the word, as KiCad reads it;
// one at the start of an element opens a quoted text.
TEST_P(SexprWordsWithQuotes, KeepTheQuoteInTheWord) {
    const SexprDocument document = ReadSexpr(GetParam().text, "board.kicad_pcb");
    const SexprNode& root = document.root();
    // One more than the atoms, for the head. It must hold before the loop, which indexes the items
    // by the atoms' count.
    ASSERT_EQ(root.items().size(), GetParam().atoms.size() + 1);
    for (std::size_t i = 0; i < GetParam().atoms.size(); ++i) {
        EXPECT_EQ(root.items()[i + 1].atom(), GetParam().atoms[i]) << i;
    }
}

// In the last case the quote after b does not open a text: the word ends at the space as b", and
// the next quote, at the start of an element, opens the text c.
INSTANTIATE_TEST_SUITE_P(
    Words, SexprWordsWithQuotes,
    ::testing::Values(WordCase{"inches_mark", "(fp_text user 0.96\" hide)", {"user", "0.96\"", "hide"}},
                      WordCase{"quotes_inside", "(a b\"c\")", {"b\"c\""}},
                      WordCase{"word_then_text", "(a b\" \"c\")", {"b\"", "c"}}),
    [](const auto& test) { return std::string(test.param.name); });

struct BrokenCase {
    const char* name;
    // A std::string, because one case contains a NUL character and another is built from
    // kSexprMaxDepth.
    std::string text;
    const char* message;
};

class BrokenSexprTest : public ::testing::TestWithParam<BrokenCase> {};

// The whole message is compared, so a change of wording, line or column in the reader needs a
// change here. FAIL returns from the test and does not throw, so the handler below sees only the
// reader's error.
TEST_P(BrokenSexprTest, StopsWithItsPlace) {
    try {
        ReadSexpr(GetParam().text, "board.kicad_pcb");
        FAIL() << "accepted";
    } catch (const DesignError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Columns start at 1 and a tab counts as one. An unclosed list is reported just after the last
// character, at column 7 after the six of " (b c)", and also names where it opened; an unclosed
// text is reported at its opening quote, and a bad escape at the letter after the backslash. The
// NUL case passes its length of 8, as the string would otherwise end at the NUL. In too_deep the
// 257th parenthesis is refused before the missing closing ones matter.
INSTANTIATE_TEST_SUITE_P(
    Reader, BrokenSexprTest,
    ::testing::Values(
        BrokenCase{"empty", "", "board.kicad_pcb: line 1, column 1: the file is empty; expected \"(\""},
        BrokenCase{"blank", " \n\t", "board.kicad_pcb: line 2, column 2: the file is empty; expected \"(\""},
        BrokenCase{"not_a_list", "  kicad_pcb",
                   "board.kicad_pcb: line 1, column 3: expected \"(\" at the start of the file"},
        BrokenCase{"json", "{\"layers\": []}",
                   "board.kicad_pcb: line 1, column 1: expected \"(\" at the start of the file"},
        BrokenCase{"unclosed", "(a\n (b c)",
                   "board.kicad_pcb: line 2, column 7: missing \")\" for the list that opens at line 1, column 1"},
        BrokenCase{"one_close_too_many", "(a))", "board.kicad_pcb: line 1, column 4: \")\" without an open list"},
        BrokenCase{"second_list", "(a)\n(b)",
                   "board.kicad_pcb: line 2, column 1: more text after the list that the file holds"},
        BrokenCase{"text_without_end", "(a \"bc)",
                   "board.kicad_pcb: line 1, column 4: the quoted text has no closing quote"},
        BrokenCase{"text_over_a_line_end", "(a \"b\nc\")",
                   "board.kicad_pcb: line 1, column 4: the quoted text has no closing quote"},
        BrokenCase{"unknown_escape", "(a \"b\\qc\")",
                   "board.kicad_pcb: line 1, column 7: unknown escape \"\\q\" in a quoted text"},
        BrokenCase{"control_character", "(a \x01)", "board.kicad_pcb: line 1, column 4: unexpected character U+0001"},
        BrokenCase{"nul_in_text", std::string("(a \"b\0\")", 8),
                   "board.kicad_pcb: line 1, column 6: unexpected character U+0000 in a quoted text"},
        BrokenCase{"symbol_after_text", "(a \"b\"c)",
                   "board.kicad_pcb: line 1, column 7: expected white space or a parenthesis after the quoted text"},
        BrokenCase{"close_after_wide_characters", "(\"\xc3\xa9\xc3\xa9\")  )",
                   "board.kicad_pcb: line 1, column 9: \")\" without an open list"},
        BrokenCase{"too_deep", std::string(kSexprMaxDepth + 1, '('),
                   "board.kicad_pcb: line 1, column 257: lists nested more than 256 levels deep"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace corvane
