// How ZZT's interpreter reads an object's code: one statement at a time from a byte position.
//
// The code is stored as ZZT stores it, every line ending in a CR. The first byte of a
// statement decides what it is:
//   CR              an empty line
//   ':' '\'' '@'    a label, a comment, the name line: skipped to the end of the line
//   '#'             a command: spaces skipped, then the command word (letters, digits, ':' and
//                   '_', any case). A word THEN is skipped and the next word is the command;
//                   #if CONDITION runs the command after the condition when it holds, #try
//                   DIRECTION when the move is blocked. The rest of the line goes with it.
//   '/' '?'         a move: a direction word; a CR right after it is consumed with it
//   NUL             the object halts, as when reading runs past the end of the code
//   anything else   a text line, shown as a message
// A NUL byte (0x00) ends a line as a CR does wherever ZZT reads to the end of a line (the text
// of #play, the rest of a command, a skipped line, a text line), and reading goes on after it
// as at the start of a new line. Only a CR ends a line in the editor, and in the line numbers
// below.
#ifndef VELMORA_ZZT_OOPREADER_HPP
#define VELMORA_ZZT_OOPREADER_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "lib/zzt/ooptext.hpp"

namespace zzt {

constexpr char NUL = '\0';

// One statement as ZZT reads it.
struct OopStatement {
    LineKind kind = LineKind::Blank;  // Halt for a NUL or the end of the code
    std::size_t start = 0;            // its first byte
    std::size_t end = 0;              // where the line it is read to ends: its CR or NUL, or
                                      // the end of the code; for a move, the end of the move
    std::size_t next = 0;             // where ZZT reads the statement after it

    // A command only.
    enum class Guard { None, If, Try };
    Guard guard = Guard::None;    // the first #if or #try the command is reached through
    std::string command;          // the word run in the end, in capitals ("PLAY"); empty when
                                  // the line has none
    std::size_t commandEnd = 0;   // the byte after that word, where #play's text starts
    int commandsCounted = 0;      // command words that count towards a turn's limit, every
                                  // #if's condition holding: THEN is not one of them
};

// A kind of tile as #change and #if any name one: a colour word or none, then an element's name.
struct OopTile {
    int colour = 0;       // 9 to 15 for BLUE, GREEN, CYAN, RED, PURPLE, YELLOW, WHITE; 0 for none
    std::string element;  // the word after it, in capitals
    std::size_t end = 0;  // the first byte after that word
};

// Reads the kind of tile that starts at position, spaces skipped.
OopTile readOopTile(const std::string &code, std::size_t position);

// Reads the statement at position (at or past the end of the code: Halt).
OopStatement readOopStatement(const std::string &code, std::size_t position);

// A statement of the code and the line, counted by CRs from 1, that it starts on.
struct PlacedStatement {
    OopStatement statement;
    int line = 0;
    std::size_t lineStart = 0;  // the line's first byte
};

// Every statement of the code in the order ZZT reads them from byte 0, each from where the one
// before leaves off, whether an object would reach it or not: after a NUL, a halt or #end the
// reading goes on, as a message sent to a label could make it.
std::vector<PlacedStatement> codeStatements(const std::string &code);

// The line of the code that starts at lineStart, without its CR, NUL bytes included.
std::string codeLine(const std::string &code, std::size_t lineStart);

// Whether a NUL ends a line for ZZT between the start of a line and a statement on it.
bool afterNul(const std::string &code, const PlacedStatement &placed);

}  // namespace zzt

#endif
