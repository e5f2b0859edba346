// ZZT-OOP text as an author or velmora writes it, and as a ZZT object stores it.
//
// ZZT keeps an object's code as lines that each end with a CR (0x0D), the last one included.
// An LF is an ordinary character there: after a CR it starts a line that ZZT shows as a
// message. Text written on other systems ends its lines with LF or CR LF, so the text is read
// as lines first and stored again with CR alone.
#ifndef VELMORA_ZZT_OOPTEXT_HPP
#define VELMORA_ZZT_OOPTEXT_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace zzt {

constexpr char LINE_END = '\r';  // the only line end ZZT knows

// Characters ZZT reads of a #play line after the command word, the separating space included;
// the rest of the line is cut off unheard.
constexpr std::size_t PLAY_TEXT_LIMIT = 255;

// ZZT's editor shows this many characters of a line; longer ones are hard to edit there.
constexpr std::size_t EDITOR_LINE_WIDTH = 42;
// ...and cuts a line longer than this when the object is opened.
constexpr std::size_t EDITOR_LINE_LIMIT = 50;

// The lines of text without their ends. LF, CR LF and CR each end a line, in any mix; a last
// line without a line end is a line all the same, and a line end at the very end of the text
// starts no further line. Empty text has no lines.
std::vector<std::string> splitLines(const std::string &text);

// The lines as an object's code: each one followed by a CR.
std::string storedCode(const std::vector<std::string> &lines);

// What ZZT does with a line when its object reaches the start of it, decided by the first
// character.
enum class LineKind {
    Blank,    // empty: nothing happens
    Command,  // "#...": a command, such as #play or #cycle
    Move,     // "/..." or "?...": movement, "/i" and "?i" being idle moves
    Label,    // ":...": a label, skipped when reached
    Comment,  // "'...": skipped
    Name,     // "@...": skipped; on the first line it names the object
    Text,     // anything else: shown on screen as a message when the turn ends
    Halt,     // a NUL byte: the object halts, as at the end of its code
};

LineKind classifyLine(const std::string &line);

// A line as a message quotes it: every NUL byte, which would end the message on the screen
// and which ZZT reads as the end of a line, shown as "<NUL>".
std::string visibleText(const std::string &line);

}  // namespace zzt

#endif
