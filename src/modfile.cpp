#include "modfile.hpp"

#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "failure.hpp"

Mod currentMod;

namespace {

// Module layout (offsets from the start of the file, numbers big-endian):
//     0  20 bytes   song title
//    20  30 bytes   per sample header, 31 of them (15 in the old untagged layout):
//                     22 name, 2 length in 16-bit words, 1 finetune, 1 volume 0..64,
//                     2 repeat start, 2 repeat length
//   950  1 byte     song length (470 in the old layout)
//   951  1 byte     restart position
//   952  128 bytes  order table: pattern number per song position
//  1080  4 bytes    tag giving the channel count (absent in the old layout)
//  1084  patterns   64 rows of `channels` cells of 4 bytes (600 in the old layout)
constexpr long TITLE_SIZE = 20;
constexpr long SAMPLE_NAME_SIZE = 22;
constexpr long TAG_OFFSET = 1080;
constexpr int TAG_SIZE = 4;
constexpr int CELL_SIZE = 4;
constexpr std::uint16_t SHORTEST_AUDIBLE_SAMPLE = 2;  // words; shorter ones are placeholders

const char *const END_OF_FILE = "Unexpected end of file! File may not be a mod file.";

// Checked in this order; the first match decides. Any other tag means the old 15-sample
// layout, whose pattern data starts where the tag would be.
constexpr ModTag MOD_TAGS[] = {
    {"M.K.", 0, 0, 4},
    {"M!K!", 0, 0, 4},
    {"M&K!", 0, 0, 4},
    {"N.T.", 0, 0, 4},
    {"CD81", 0, 0, 8},
    {"OKTA", 0, 0, 8},
    {"FLT#", '4', '9', 0},   // FLT4 to FLT9
    {"#CHN", '2', '9', 0},   // 2CHN to 9CHN
    {"1#CH", '0', '9', 10},  // 10CH to 19CH
    {"2#CH", '0', '9', 20},  // 20CH to 29CH
    {"3#CH", '0', '2', 30},  // 30CH to 32CH
    {"TDZ#", '4', '9', 0},   // TDZ4 to TDZ9
    {"16CN", 0, 0, 16},
    {"32CN", 0, 0, 32},
    // Ordinary 31-sample modules under the tags of other trackers.
    {"FEST", 0, 0, 4},
    {"NSMS", 0, 0, 4},
    {"LARD", 0, 0, 4},
    {"EXO4", 0, 0, 4},
    {"CD61", 0, 0, 6},
    {"OCTA", 0, 0, 8},
};

// Boundaries between neighbouring semitones: entry k is the integer part of the mean of the
// periods of note codes k + 1 and k + 2 in the five-octave period table that runs from 1712
// (code 1) down to 57 (code 60). The final 0 stops every scan.
constexpr std::uint16_t NOTE_MIDPOINTS[60] = {
    1664, 1570, 1482, 1398, 1319, 1245, 1175, 1109, 1047, 989, 934, 881,
    832,  785,  741,  699,  659,  622,  587,  554,  523,  494, 466, 440,
    416,  392,  370,  349,  329,  311,  293,  277,  261,  247, 233, 220,
    208,  196,  185,  175,  165,  155,  147,  139,  131,  123, 116, 110,
    104,  98,   92,   87,   82,   78,   73,   69,   65,   62,  58,  0,
};

// A cell holds a period of 12 bits, 0 to 4095.
constexpr int PERIOD_LIMIT = 4096;

// Note code of each period a cell can hold, worked out from NOTE_MIDPOINTS by the compiler:
// NOTE_HOLD for period 0, no note, and code 1 for every period longer than the first midpoint.
struct PeriodCodes {
    NoteCode codes[PERIOD_LIMIT];
};

constexpr PeriodCodes makePeriodCodes() {
    PeriodCodes table{};
    table.codes[0] = NOTE_HOLD;
    int below = 59;  // NOTE_MIDPOINTS[59] is 0, below every period
    for (int period = 1; period < PERIOD_LIMIT; ++period) {
        while (below > 0 && NOTE_MIDPOINTS[below - 1] < period) --below;
        table.codes[period] = static_cast<NoteCode>(below + 1);
    }
    return table;
}

constexpr PeriodCodes PERIOD_CODES = makePeriodCodes();

void seekTo(ModStream &input, long offset) {
    if (std::fseek(input.file, offset, SEEK_SET) != 0) error("Could not seek in file.");
    input.position = input.end = 0;
}

void skip(ModStream &input, std::size_t count) {
    const std::size_t buffered = input.end - input.position;
    if (count <= buffered) {
        input.position += count;
        return;
    }
    // The file stands at the end of the buffered bytes. Past the end of a regular file the
    // seek succeeds and the next read comes up short.
    if (std::fseek(input.file, static_cast<long>(count - buffered), SEEK_CUR) != 0) {
        error("Could not seek in file.");
    }
    input.position = input.end = 0;
}

// Copies size bytes, or ends the run if the file has fewer left.
void readExactly(ModStream &input, void *destination, std::size_t size) {
    auto *out = static_cast<unsigned char *>(destination);
    while (size > 0) {
        if (input.position == input.end) {
            input.end = std::fread(input.buffer, 1, sizeof input.buffer, input.file);
            input.position = 0;
            if (input.end == 0) error(END_OF_FILE);
        }
        std::size_t part = input.end - input.position;
        if (part > size) part = size;
        std::memcpy(out, input.buffer + input.position, part);
        input.position += part;
        out += part;
        size -= part;
    }
}

std::uint8_t readByte(ModStream &input) {
    std::uint8_t value;
    readExactly(input, &value, 1);
    return value;
}

std::uint16_t readBigEndian16(ModStream &input) {
    std::uint8_t bytes[2];
    readExactly(input, bytes, sizeof bytes);
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

}  // namespace

bool openModStream(ModStream &stream, const char *path) {
    // Opening a directory for reading succeeds on some systems; it is no module either way.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) return false;
    stream.file = std::fopen(path, "rb");
    if (stream.file == nullptr) return false;
    // The stream buffers for itself; a second buffer in the C library would only copy.
    std::setvbuf(stream.file, nullptr, _IONBF, 0);
    stream.position = stream.end = 0;
    return true;
}

void closeModStream(ModStream &stream) {
    std::fclose(stream.file);
    stream.file = nullptr;
}

bool isMagic(const char *tag, const ModTag &row) {
    for (int i = 0; i < TAG_SIZE; ++i) {
        if (row.form[i] == '#') {
            if (tag[i] < row.firstDigit || tag[i] > row.lastDigit) return false;
        } else if (tag[i] != row.form[i]) {
            return false;
        }
    }
    return true;
}

std::int8_t tagChannels(const char *tag) {
    for (const ModTag &row : MOD_TAGS) {
        if (!isMagic(tag, row)) continue;
        const char *digit = std::strchr(row.form, '#');
        if (digit == nullptr) return row.channels;
        return static_cast<std::int8_t>(row.channels + (tag[digit - row.form] - '0'));
    }
    return 0;
}

void readModInfo(ModStream &input, Mod &mod) {
    std::printf("Reading mod...\n");
    mod.channels = 4;
    mod.samples = MAX_SAMPLES;

    char tag[TAG_SIZE];
    seekTo(input, TAG_OFFSET);
    readExactly(input, tag, sizeof tag);
    const std::int8_t tagged = tagChannels(tag);
    if (tagged != 0) {
        mod.channels = tagged;
    } else {
        mod.samples = 15;
    }
    std::printf("%d channels detected.\n", mod.channels);

    std::printf("Reading sample volumes...\n");
    seekTo(input, TITLE_SIZE);
    for (int sample = 1; sample <= mod.samples; ++sample) {
        skip(input, SAMPLE_NAME_SIZE);
        const std::uint16_t length = readBigEndian16(input);
        if (length < SHORTEST_AUDIBLE_SAMPLE) {
            mod.volumes[sample] = 0;
            skip(input, 6);  // finetune, volume, repeat start, repeat length
        } else {
            skip(input, 1);  // finetune
            mod.volumes[sample] = readByte(input);
            skip(input, 4);  // repeat start, repeat length
        }
    }

    std::printf("Reading pattern information...\n");
    const std::uint8_t storedLength = readByte(input);
    mod.songLength = storedLength > MAX_PATTERNS ? MAX_PATTERNS : storedLength;
    skip(input, 1);  // restart position
    readExactly(input, mod.order, sizeof mod.order);

    for (int position = 0; position < mod.songLength; ++position) {
        if (mod.order[position] >= MAX_PATTERNS) error("Pattern number out of range! File may be damaged.");
    }
    // Every pattern up to the highest number in the table is stored, including those named
    // only past the song's end. Some trackers leave junk there, so the scan stops at the first
    // entry that cannot be a pattern.
    mod.patternCount = 1;
    for (std::uint8_t entry : mod.order) {
        if (entry >= MAX_PATTERNS) break;
        if (entry + 1 > mod.patternCount) mod.patternCount = static_cast<std::uint8_t>(entry + 1);
    }

    if (mod.samples != 15) skip(input, TAG_SIZE);
}

NoteCode quantisePeriod(std::uint16_t period) {
    return period < PERIOD_LIMIT ? PERIOD_CODES.codes[period] : NoteCode{1};
}

namespace {

// Whether each sample number a cell can name, 0 to 255, sounds: a sample the module has, with
// a volume and a length. Only damaged files name a sample above 31; like a sample the file
// does not have, it plays nothing.
struct SoundingSamples {
    bool sounds[256];
};

SoundingSamples soundingSamples(const Mod &mod) {
    SoundingSamples table{};
    for (int sample = 1; sample <= MAX_SAMPLES; ++sample) table.sounds[sample] = mod.volumes[sample] != 0;
    return table;
}

// Note code of one chosen cell: sample number high nibble | period bits 11-8, period bits
// 7-0, sample number low nibble | effect, effect parameter.
inline NoteCode cellCode(const SoundingSamples &samples, const std::uint8_t *cell) {
    const auto sample = static_cast<std::uint8_t>((cell[0] & 0xF0) | cell[2] >> 4);
    if (!samples.sounds[sample]) return NOTE_REST;
    return PERIOD_CODES.codes[(cell[0] & 0x0F) << 8 | cell[1]];
}

// Reads one chosen cell and gives its code; from the buffer in place when it holds the whole
// cell.
NoteCode readCell(ModStream &input, const SoundingSamples &samples) {
    if (input.end - input.position >= CELL_SIZE) {
        const std::uint8_t *cell = input.buffer + input.position;
        input.position += CELL_SIZE;
        return cellCode(samples, cell);
    }
    std::uint8_t cell[CELL_SIZE];
    readExactly(input, cell, sizeof cell);
    return cellCode(samples, cell);
}

}  // namespace

void readModPatterns(ModStream &input, Mod &mod, std::int8_t channel1, std::int8_t channel2) {
    std::printf("Reading patterns...\n");
    // A row is the cells before the earlier chosen channel, that cell, the cells up to the
    // later one, that cell and the cells after it; each run of unchosen cells is one skip.
    const bool two = channel2 >= 1;
    const int earlier = two && channel2 < channel1 ? channel2 : channel1;
    const int later = !two ? earlier : channel2 < channel1 ? channel1 : channel2;
    const auto before = static_cast<std::size_t>(CELL_SIZE * (earlier - 1));
    const auto between = static_cast<std::size_t>(CELL_SIZE * (later - earlier - 1));
    const auto after = static_cast<std::size_t>(CELL_SIZE * (mod.channels - later));
    // Where the rows of each chosen channel go in the pattern buffer.
    const int earlierHalf = earlier == channel1 ? 0 : ROWS_PER_PATTERN;
    const int laterHalf = later == channel1 ? 0 : ROWS_PER_PATTERN;
    const std::size_t rowSize = static_cast<std::size_t>(CELL_SIZE * mod.channels);
    const std::size_t laterOffset = before + CELL_SIZE + between;
    const SoundingSamples samples = soundingSamples(mod);

    for (int pattern = 0; pattern < mod.patternCount; ++pattern) {
        PatternBuffer *buffer = new (std::nothrow) PatternBuffer;
        if (buffer == nullptr) error("Out of memory.");
        mod.patterns[pattern] = buffer;

        for (int row = 0; row < ROWS_PER_PATTERN; ++row) {
            // Most rows lie whole in the buffer: their chosen cells are read where they are,
            // up to the first row that does not.
            const std::size_t wholeRows = (input.end - input.position) / rowSize;
            const int lastWhole =
                wholeRows < static_cast<std::size_t>(ROWS_PER_PATTERN - row) ? row + static_cast<int>(wholeRows)
                                                                           : ROWS_PER_PATTERN;
            const std::uint8_t *cells = input.buffer + input.position;
            NoteCode *const earlierNotes = buffer->notes + earlierHalf;
            NoteCode *const laterNotes = buffer->notes + laterHalf;
            for (; row < lastWhole; ++row, cells += rowSize) {
                earlierNotes[row] = cellCode(samples, cells + before);
                if (two) laterNotes[row] = cellCode(samples, cells + laterOffset);
            }
            input.position = static_cast<std::size_t>(cells - input.buffer);
            if (row == ROWS_PER_PATTERN) break;
            skip(input, before);
            buffer->notes[earlierHalf + row] = readCell(input, samples);
            if (two) {
                skip(input, between);
                buffer->notes[laterHalf + row] = readCell(input, samples);
            }
            skip(input, after);
        }
    }
}

void freePatterns(Mod &mod) {
    for (int pattern = 0; pattern < mod.patternCount; ++pattern) {
        delete mod.patterns[pattern];
        mod.patterns[pattern] = nullptr;
    }
}
