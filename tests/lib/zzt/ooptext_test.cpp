#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"
#include "lib/zzt/ooptext.hpp"

namespace {

TEST(OopText, EveryKindOfLineEndEndsALine) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"LF", "#cycle 4\n#play c\n", {"#cycle 4", "#play c"}},
        {"CR LF, as on Windows", "#cycle 4\r\n#play c\r\n", {"#cycle 4", "#play c"}},
        {"CR, as ZZT stores it", "#cycle 4\r#play c\r", {"#cycle 4", "#play c"}},
        {"no end on the last line", "#cycle 4\n/i", {"#cycle 4", "/i"}},
        {"a mix", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        // LF CR is two line ends, with an empty line between them.
        {"LF then CR", "a\n\rb", {"a", "", "b"}},
        {"blank lines kept", "\n\n#end\n", {"", "", "#end"}},
        {"a lone line end", "\r\n", {""}},
    };
    for (const Case &c : cases) EXPECT_EQ(zzt::splitLines(c.text), c.lines) << c.name;
}

TEST(OopText, StoredCodeEndsEveryLineWithCarriageReturnAlone) {
    EXPECT_EQ(zzt::storedCode({"#cycle 4", "", "/i"}), "#cycle 4\r\r/i\r");
    EXPECT_EQ(zzt::storedCode(zzt::splitLines("#play c\r\n/i")), "#play c\r/i\r");
    EXPECT_EQ(zzt::storedCode({}), "");
}

TEST(OopText, TheFirstCharacterDecidesWhatALineIs) {
    using zzt::LineKind;
    struct Case {
        std::string line;
        LineKind kind;
    };
    const Case cases[] = {
        {"", LineKind::Blank},
        {"#play cde", LineKind::Command},
        {"#cycle 4", LineKind::Command},
        {"/i/i/i", LineKind::Move},
        {"?i", LineKind::Move},
        {":touch", LineKind::Label},
        {"'a comment", LineKind::Comment},
        {"@music", LineKind::Name},
        {"Reading mod...", LineKind::Text},
        {" #play c", LineKind::Text},  // ZZT reads no command after a leading space
        {"\n", LineKind::Text},        // an LF after a CR starts a message
        {std::string(1, '\0'), LineKind::Halt},
    };
    for (const Case &c : cases) EXPECT_EQ(zzt::classifyLine(c.line), c.kind) << '"' << c.line << '"';
}

// A NUL would end the message where it is printed, and ZZT reads it as a line end: messages
// show it.
TEST(OopText, NulBytesAreShownInMessages) {
    EXPECT_EQ(zzt::visibleText(std::string("/i/i\0#play c\0", 13)), "/i/i<NUL>#play c<NUL>");
    EXPECT_EQ(zzt::visibleText("#play c"), "#play c");
}

}  // namespace
