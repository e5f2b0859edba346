#include "lib/zzt/playcode.hpp"

#include <array>
#include <cmath>

#include "lib/zzt/ooptext.hpp"

namespace zzt {

namespace {

// The tone of each note letter from C, as ZZT's #play reads them.
int letterTone(char letter) {
    switch (letter) {
        case 'C': return 0;
        case 'D': return 2;
        case 'E': return 4;
        case 'F': return 5;
        case 'G': return 7;
        case 'A': return 9;
        case 'B': return 11;
        default: return -1;
    }
}

// The duration letters T S I Q H W: 32nd to whole notes, in ticks.
int letterDuration(char letter) {
    switch (letter) {
        case 'T': return 1;
        case 'S': return 2;
        case 'I': return 4;
        case 'Q': return 8;
        case 'H': return 16;
        case 'W': return 32;
        default: return 0;
    }
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// ZZT keeps the duration in a 16-bit integer and Turbo Pascal, without range checks, lets
// its arithmetic wrap; only a long run of dots gets there.
std::int16_t wrapped(int value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF)); }

// ZZT fills the note table at start-up: each octave o from 32 * 2^o Hz, one step of 2^(1/12)
// per tone, the integer part stored. Codes 0x01 to 0x0F and tones 12 to 15 stay 0.
const std::array<std::uint16_t, 256> &noteTable() {
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> built{};
        const double step = std::exp(std::log(2.0) / 12.0);
        for (int octave = 1; octave <= 6; ++octave) {
            double frequency = 32.0 * double(1 << octave);
            for (int tone = 0; tone < 12; ++tone) {
                built[std::size_t(octave * 16 + tone)] = static_cast<std::uint16_t>(std::trunc(frequency));
                frequency *= step;
            }
        }
        return built;
    }();
    return table;
}

// Turbo Pascal 5.5's Random, which ZZT has not seeded yet when it builds the drum table: it
// starts at seed 0.
class PascalRandom {
public:
    std::uint16_t next(std::uint16_t range) {
        seed = seed * 134775813u + 1u;
        return static_cast<std::uint16_t>((seed >> 16) % range);
    }

private:
    std::uint32_t seed = 0;
};

// ZZT's drum table, from ZZT's rules for each drum. The random drums (4, 5, 8, 9) draw in
// that order, as ZZT builds them. Drum 5 computes 16 steps of which 14 are played; its 16th,
// unplayed, still draws, and drums 8 and 9 come out as in ZZT only with that draw. Drum 2
// also computes 16 steps, but draws nothing. Drum 3 stays all 0.
const std::array<Drum, DRUM_COUNT> &drumTable() {
    static const std::array<Drum, DRUM_COUNT> table = [] {
        std::array<Drum, DRUM_COUNT> built{};
        built[0].steps = 1;
        built[0].frequency[0] = 3200;
        for (std::size_t number = 1; number < DRUM_COUNT; ++number) built[number].steps = 14;
        auto set = [&](std::size_t number, int i, int frequency) {
            built[number].frequency[i - 1] = static_cast<std::uint16_t>(frequency);
        };
        for (int i = 1; i <= 14; ++i) {
            set(1, i, 1000 + 100 * i);
            set(2, i, 1600 + 1600 * (i % 2) + 1600 * (i % 4));
            set(6, i, 880 + 880 * (i % 2) + 440 * (i % 3));
            set(7, i, 700 - 12 * i);
        }
        PascalRandom random;
        for (int i = 1; i <= 14; ++i) set(4, i, random.next(5000) + 500);
        for (int i = 1; i <= 16; ++i) {
            const int frequency = i % 2 == 1 ? 1600 : random.next(1600) + 800;
            if (i <= 14) set(5, i, frequency);
        }
        for (int i = 1; i <= 14; ++i) set(8, i, 1200 + 20 * i - random.next(static_cast<std::uint16_t>(40 * i)));
        for (int i = 1; i <= 14; ++i) set(9, i, random.next(440) + 220);
        return built;
    }();
    return table;
}

}  // namespace

PlayEvents translatePlay(const std::string &text) {
    PlayEvents events;
    int octave = 3;
    std::int16_t duration = 1;
    // Each byte is appended on its own to a string of at most 255 bytes: the 128th event's
    // code still fits, its duration no longer does.
    auto append = [&](int value) {
        if (events.length == sizeof events.bytes) return;
        events.bytes[events.length] = static_cast<std::uint8_t>(value & 0xFF);
        ++events.length;
    };
    int emitted = 0;
    auto emit = [&](int code) {
        if (++emitted > PLAY_EVENT_LIMIT) events.cut = true;
        append(code);
        append(duration);
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = upper(text[i]);
        if (letterDuration(c) != 0) {
            duration = static_cast<std::int16_t>(letterDuration(c));
        } else if (c == '.') {
            duration = static_cast<std::int16_t>(wrapped(duration * 3) / 2);
        } else if (c == '3') {
            duration = static_cast<std::int16_t>(duration / 3);
        } else if (c == '+') {
            if (octave < 6) ++octave;
        } else if (c == '-') {
            if (octave > 1) --octave;
        } else if (letterTone(c) >= 0) {
            int tone = letterTone(c);
            if (i + 1 < text.size() && (text[i + 1] == '#' || text[i + 1] == '!')) {
                tone += text[i + 1] == '#' ? 1 : -1;
                ++i;
            }
            emit(octave * 16 + tone);
        } else if (c == 'X') {
            emit(REST_CODE);
        } else if (c >= '0' && c <= '9') {
            emit(FIRST_DRUM_CODE + (c - '0'));
        }
    }
    return events;
}

PlayLineFit playFit(const std::string &code, const OopStatement &statement, std::size_t *textLength) {
    if (statement.kind != LineKind::Command || statement.command != "PLAY") return PlayLineFit::NotPlay;
    const std::size_t length = statement.end - statement.commandEnd;
    if (textLength != nullptr) *textLength = length;
    if (length > PLAY_TEXT_LIMIT) return PlayLineFit::TooLong;
    return translatePlay(code.substr(statement.commandEnd, length)).cut ? PlayLineFit::TooManyEvents
                                                                         : PlayLineFit::Whole;
}

PlayLineFit playLineFit(const std::string &line, std::size_t *textLength) {
    const std::string code = line + LINE_END;
    return playFit(code, readOopStatement(code, 0), textLength);
}

bool firstCutPlay(const std::string &code, CutPlay &found) {
    for (const PlacedStatement &placed : codeStatements(code)) {
        std::size_t length = 0;
        const PlayLineFit fit = playFit(code, placed.statement, &length);
        if (fit == PlayLineFit::TooLong || fit == PlayLineFit::TooManyEvents) {
            found = {placed.line, fit, length};
            return true;
        }
    }
    return false;
}

std::uint16_t noteFrequency(std::uint8_t code) { return noteTable()[code]; }

std::uint16_t soundDivisor(std::uint16_t frequency) {
    if (frequency <= 18) return 0;
    return static_cast<std::uint16_t>((PIT_CLOCK - 1) / frequency);
}

const Drum &drum(int number) { return drumTable()[std::size_t(number)]; }

}  // namespace zzt
