#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/zzt/oopreader.hpp"

namespace {

using zzt::LineKind;
using Guard = zzt::OopStatement::Guard;

// Code written with "<NUL>" for each NUL byte, so that the cases read as text.
std::string withNul(const std::string &text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 5, "<NUL>") == 0) {
            bytes += '\0';
            i += 4;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// After "#", spaces are skipped and a word is read; THEN is skipped; #if runs the command after
// its condition, #try the command after its direction. Every command word but THEN counts.
TEST(OopReader, ACommandIsTheWordAfterThenAndAfterTheConditionOfIfAndTheDirectionOfTry) {
    struct Case {
        std::string line;     // a CR follows
        const char *command;  // the word run in the end
        Guard guard;
        int counted;
        const char *rest;     // from the end of that word to the line's end: #play's text
        std::size_t next;
    };
    const Case cases[] = {
        {"#play cde", "PLAY", Guard::None, 1, " cde", 10},
        {"#PLAY cde", "PLAY", Guard::None, 1, " cde", 10},
        {"# play cde", "PLAY", Guard::None, 1, " cde", 11},
        {"#   Play cde", "PLAY", Guard::None, 1, " cde", 13},
        // The word runs on: the unknown command PLAYCDE.
        {"#playcde", "PLAYCDE", Guard::None, 1, "", 9},
        {"#then play cde", "PLAY", Guard::None, 1, " cde", 15},
        {"#if alive play cde", "PLAY", Guard::If, 2, " cde", 19},
        {"#if alive then play cde", "PLAY", Guard::If, 2, " cde", 24},
        // The conditions that read more than one word.
        {"#if not not alive play c", "PLAY", Guard::If, 2, " c", 25},
        {"#if blocked n play c", "PLAY", Guard::If, 2, " c", 21},
        {"#if blocked cw opp n play c", "PLAY", Guard::If, 2, " c", 28},
        {"#if any red key play c", "PLAY", Guard::If, 2, " c", 23},
        {"#if any gem play c", "PLAY", Guard::If, 2, " c", 19},
        {"#if contact play c", "PLAY", Guard::If, 2, " c", 19},
        {"#try n play c", "PLAY", Guard::Try, 2, " c", 14},
        {"#try rndp seek play c", "PLAY", Guard::Try, 2, " c", 22},
        {"#if a if b play c", "PLAY", Guard::If, 3, " c", 18},
        {"#try n if b then play c", "PLAY", Guard::Try, 3, " c", 24},
        {"#cycle 4", "CYCLE", Guard::None, 1, " 4", 9},
        {"#send p1:x_2 y", "SEND", Guard::None, 1, " p1:x_2 y", 15},
        {"#a_b:1+", "A_B:1", Guard::None, 1, "+", 8},
        {"#", "", Guard::None, 0, "", 2},
        {"#then", "", Guard::None, 0, "", 6},
        // A NUL ends the text of #play and the rest of a command; reading goes on after it.
        {"#play cd<NUL>ef", "PLAY", Guard::None, 1, " cd", 9},
        {"#cycle 4<NUL>#play c", "CYCLE", Guard::None, 1, " 4", 9},
        {"#if a<NUL>play c", "", Guard::If, 1, "", 6},
    };
    for (const Case &c : cases) {
        const std::string code = withNul(c.line) + "\r";
        const zzt::OopStatement read = zzt::readOopStatement(code, 0);
        EXPECT_EQ(read.kind, LineKind::Command) << c.line;
        EXPECT_EQ(read.command, c.command) << c.line;
        EXPECT_EQ(read.guard, c.guard) << c.line;
        EXPECT_EQ(read.commandsCounted, c.counted) << c.line;
        EXPECT_EQ(code.substr(read.commandEnd, read.end - read.commandEnd), c.rest) << c.line;
        EXPECT_EQ(read.next, c.next) << c.line;
    }
}

// A kind of tile, as #change reads its two: a colour word, 9 (blue) to 15 (white) in ZZT's
// order blue, green, cyan, red, purple, yellow, white, may come before the element's word.
TEST(OopReader, AKindOfTileIsAnElementAfterAColourWordOrNone) {
    struct Case {
        std::string text;
        int colour;
        const char *element;
        std::size_t end;
    };
    const Case cases[] = {
        {" blue normal empty", 9, "NORMAL", 12},
        {"  Solid empty", 0, "SOLID", 7},
        {" white fake", 15, "FAKE", 11},
        {" purple  breakable", 13, "BREAKABLE", 18},
        {" red", 12, "", 4},       // a colour without an element
        {" bluish wall", 0, "BLUISH", 7},
    };
    for (const Case &c : cases) {
        const zzt::OopTile tile = zzt::readOopTile(c.text + "\r", 0);
        EXPECT_EQ(tile.colour, c.colour) << c.text;
        EXPECT_EQ(tile.element, c.element) << c.text;
        EXPECT_EQ(tile.end, c.end) << c.text;
    }
}

TEST(OopReader, TheFirstByteDecidesAndANulEndsALineOrHaltsWhereAStatementBegins) {
    struct Case {
        std::string code;
        std::size_t position;
        LineKind kind;
        std::size_t next;
    };
    const Case cases[] = {
        {"\r#end\r", 0, LineKind::Blank, 1},
        {":loop\r", 0, LineKind::Label, 6},
        {":loop<NUL>#play c\r", 0, LineKind::Label, 6},
        {"'note<NUL>#play c\r", 0, LineKind::Comment, 6},
        {"@music\r", 0, LineKind::Name, 7},
        {"Hello\r", 0, LineKind::Text, 6},
        {"hello<NUL>#play c\r", 0, LineKind::Text, 6},
        {"<NUL>#play c\r", 0, LineKind::Halt, 1},
        {"#end\r", 5, LineKind::Halt, 5},  // past the end of the code
        // A move ends with its direction; only a CR after it is consumed with it.
        {"/i/i\r", 0, LineKind::Move, 2},
        {"/i\r#play c\r", 0, LineKind::Move, 3},
        {"/i<NUL>#play c\r", 0, LineKind::Move, 2},
        {"/i#play c\r", 0, LineKind::Move, 2},
        {"/cw n\r", 0, LineKind::Move, 6},
    };
    for (const Case &c : cases) {
        const std::string code = withNul(c.code);
        const zzt::OopStatement read = zzt::readOopStatement(code, c.position);
        EXPECT_EQ(read.kind, c.kind) << c.code;
        EXPECT_EQ(read.next, c.next) << c.code;
    }
}

// The statements of the code one after the other, each where the one before leaves off:
//   line 1  "@tune"                    bytes 0 to 5 (the CR)
//   line 2  "#play cd" NUL "ef"         6 to 17: a #play, its NUL at 14, the text "ef" from 15
//   line 3  "/i#play c"                18 to 27: a move, then a #play from 20
//   line 4  "'x" NUL NUL "#end"        28 to 36: a comment ended by the NUL at 30, the NUL at 31
//                                      halts, #end from 32
TEST(OopReader, TheCodeIsReadStatementByStatementWithItsLineNumbers) {
    const std::string code = withNul("@tune\r#play cd<NUL>ef\r/i#play c\r'x<NUL><NUL>#end\r");
    struct Expected {
        int line;
        std::size_t start;
        LineKind kind;
        bool afterNul;
    };
    const Expected expected[] = {
        {1, 0, LineKind::Name, false},     {2, 6, LineKind::Command, false}, {2, 15, LineKind::Text, true},
        {3, 18, LineKind::Move, false},    {3, 20, LineKind::Command, false}, {4, 28, LineKind::Comment, false},
        {4, 31, LineKind::Halt, true},     {4, 32, LineKind::Command, true},
    };
    const std::vector<zzt::PlacedStatement> statements = zzt::codeStatements(code);
    ASSERT_EQ(statements.size(), std::size(expected));
    for (std::size_t k = 0; k < statements.size(); ++k) {
        EXPECT_EQ(statements[k].line, expected[k].line) << k;
        EXPECT_EQ(statements[k].statement.start, expected[k].start) << k;
        EXPECT_EQ(statements[k].statement.kind, expected[k].kind) << k;
        EXPECT_EQ(zzt::afterNul(code, statements[k]), expected[k].afterNul) << k;
    }
    EXPECT_EQ(zzt::codeLine(code, statements[2].lineStart), withNul("#play cd<NUL>ef"));
    EXPECT_EQ(statements.back().statement.command, "END");
}

}  // namespace
