#include "lib/mod/modfile.hpp"

#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "cli/common/ending.hpp"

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
//  1084  patterns   64 rows of `channels` cells of 4 bytes (600 in the old layout; after four
//                   more header bytes for FA04, FA06, FA08)
// Startrekker's FLT8 keeps each 8-channel pattern as two stored patterns of 4 channels in a
// row, channels 1 to 4 in the even one and 5 to 8 in the odd one, and its order table names
// the even one of each pair.
constexpr long TAG_OFFSET = 1080;
constexpr int TAG_SIZE = 4;
constexpr std::uint16_t SHORTEST_AUDIBLE_SAMPLE = 2;  // words; shorter ones are placeholders

const char *const END_OF_FILE = "Unexpected end of file! File may not be a mod file.";

// Checked in this order; the first match decides. Any other tag means the old 15-sample
// layout, whose pattern data starts where the tag would be.
constexpr ModTag MOD_TAGS[] = {
    {"M.K.", 0, 0, 4, 0, 0},
    {"M!K!", 0, 0, 4, 0, 0},
    {"M&K!", 0, 0, 4, 0, 0},
    {"N.T.", 0, 0, 4, 0, 0},
    {"CD81", 0, 0, 8, 0, 0},
    {"OKTA", 0, 0, 8, 0, 0},
    {"FLT8", 0, 0, 8, 4, 0},     // Startrekker: pairs of 4-channel patterns
    {"FLT#", '4', '9', 0, 0, 0},   // FLT4 to FLT9
    {"#CHN", '2', '9', 0, 0, 0},   // 2CHN to 9CHN
    {"1#CH", '0', '9', 10, 0, 0},  // 10CH to 19CH
    {"2#CH", '0', '9', 20, 0, 0},  // 20CH to 29CH
    {"3#CH", '0', '2', 30, 0, 0},  // 30CH to 32CH
    {"TDZ#", '4', '9', 0, 0, 0},   // TDZ4 to TDZ9
    {"16CN", 0, 0, 16, 0, 0},
    {"32CN", 0, 0, 32, 0, 0},
    // Ordinary 31-sample modules under the tags of other trackers.
    {"FEST", 0, 0, 4, 0, 0},
    {"NSMS", 0, 0, 4, 0, 0},
    {"LARD", 0, 0, 4, 0, 0},
    {"EXO4", 0, 0, 4, 0, 0},
    {"CD61", 0, 0, 6, 0, 0},
    {"OCTA", 0, 0, 8, 0, 0},
    // Digital Tracker on the Atari Falcon: four more header bytes after the tag.
    {"FA04", 0, 0, 4, 0, 4},
    {"FA06", 0, 0, 6, 0, 4},
    {"FA08", 0, 0, 8, 0, 4},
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

namespace {

const ModTag *findTag(const char *tag) {
    for (const ModTag &row : MOD_TAGS) {
        if (isMagic(tag, row)) return &row;
    }
    return nullptr;
}

std::int8_t rowChannels(const char *tag, const ModTag &row) {
    const char *digit = std::strchr(row.form, '#');
    if (digit == nullptr) return row.channels;
    return static_cast<std::int8_t>(row.channels + (tag[digit - row.form] - '0'));
}

}  // namespace

std::int8_t tagChannels(const char *tag) {
    const ModTag *row = findTag(tag);
    return row == nullptr ? std::int8_t{0} : rowChannels(tag, *row);
}

void readModTag(ModStream &input, Mod &mod) {
    char tag[TAG_SIZE];
    seekTo(input, TAG_OFFSET);
    readExactly(input, tag, sizeof tag);
    const ModTag *row = findTag(tag);
    if (row != nullptr) {
        mod.channels = rowChannels(tag, *row);
        mod.samples = MAX_SAMPLES;
        mod.storedChannels = row->storedChannels != 0 ? row->storedChannels : mod.channels;
        mod.headerAfterTag = row->headerAfterTag;
    } else {
        mod.channels = 4;
        mod.samples = 15;
        mod.storedChannels = 4;
        mod.headerAfterTag = 0;
    }
}

void readSampleHeaders(ModStream &input, Mod &mod, ModText *text) {
    if (text != nullptr) {
        *text = ModText{};
        seekTo(input, 0);
        readExactly(input, text->title, sizeof text->title);
    } else {
        seekTo(input, TITLE_SIZE);
    }
    for (int sample = 1; sample <= mod.samples; ++sample) {
        if (text != nullptr) {
            readExactly(input, text->sampleNames[sample], SAMPLE_NAME_SIZE);
        } else {
            skip(input, SAMPLE_NAME_SIZE);
        }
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
}

void readOrderTable(ModStream &input, Mod &mod) {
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

    // A file of pairs stores patterns 2k and 2k + 1 as the song's pattern k, so an entry e
    // plays pattern e / 2, and the highest entry's pair is stored whole. Startrekker writes
    // even entries only; an odd one, from another editor or a damaged file, plays the pair it
    // falls in, as players of these files do. Entries that cannot be patterns are left alone:
    // none of them is played.
    if (mod.storedChannels != mod.channels) {
        const int blocks = mod.channels / mod.storedChannels;
        for (std::uint8_t &entry : mod.order) {
            if (entry < MAX_PATTERNS) entry = static_cast<std::uint8_t>(entry / blocks);
        }
        mod.patternCount = static_cast<std::uint8_t>((mod.patternCount - 1) / blocks + 1);
    }

    if (mod.samples != 15) skip(input, static_cast<std::size_t>(TAG_SIZE + mod.headerAfterTag));
}

void readModInfo(ModStream &input, Mod &mod, ModText *text) {
    readModTag(input, mod);
    readSampleHeaders(input, mod, text);
    readOrderTable(input, mod);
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

// Note code of one cell, the sample deciding whether it sounds and the period what it plays.
inline NoteCode cellCode(const SoundingSamples &samples, const std::uint8_t *cell) {
    if (!samples.sounds[cellSample(cell)]) return NOTE_REST;
    return PERIOD_CODES.codes[cellPeriod(cell)];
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

// A stored pattern of 64 rows holds every channel of a song pattern, or, in a file of pairs,
// half of them: this many blocks make one pattern of the song.
constexpr int MAX_BLOCKS = 2;

int blocksPerPattern(const Mod &mod) { return mod.channels / mod.storedChannels; }

// How the rows of one block are read: a row is the cells before the earlier chosen channel
// in it, that cell, the cells up to the later one, that cell and the cells after it; each run
// of unchosen cells is one skip. A block without a chosen channel is one skip.
struct BlockPlan {
    int chosen;  // chosen channels in the block: 0, 1 or 2
    std::size_t rowSize;
    std::size_t before, between, after, laterOffset;
    int earlierHalf, laterHalf;  // where the rows of each chosen channel go in the pattern buffer
};

// The block of channels first to first + count - 1.
BlockPlan planBlock(int first, int count, int channel1, int channel2) {
    const int last = first + count - 1;
    int chosen[2];
    int found = 0;
    for (int channel = first; channel <= last; ++channel) {
        if (channel == channel1 || channel == channel2) chosen[found++] = channel;
    }
    BlockPlan plan{};
    plan.chosen = found;
    plan.rowSize = static_cast<std::size_t>(CELL_SIZE * count);
    if (found == 0) return plan;
    const int earlier = chosen[0];
    const int later = chosen[found - 1];
    plan.before = static_cast<std::size_t>(CELL_SIZE * (earlier - first));
    plan.between = static_cast<std::size_t>(CELL_SIZE * (later - earlier - 1));
    plan.after = static_cast<std::size_t>(CELL_SIZE * (last - later));
    plan.laterOffset = plan.before + CELL_SIZE + plan.between;
    plan.earlierHalf = earlier == channel1 ? 0 : ROWS_PER_PATTERN;
    plan.laterHalf = later == channel1 ? 0 : ROWS_PER_PATTERN;
    return plan;
}

// The rows of a block with one chosen channel, or with two: a loop for each, so that the
// count is not tested again on every row.
template <bool two>
void readChosenCells(ModStream &input, const BlockPlan &plan, PatternBuffer *buffer, const SoundingSamples &samples) {
    const std::size_t rowSize = plan.rowSize;
    const std::size_t before = plan.before;
    const std::size_t laterOffset = plan.laterOffset;
    NoteCode *const earlierNotes = buffer->notes + plan.earlierHalf;
    NoteCode *const laterNotes = buffer->notes + plan.laterHalf;
    for (int row = 0; row < ROWS_PER_PATTERN; ++row) {
        // Most rows lie whole in the buffer: their chosen cells are read where they are, up to
        // the first row that does not.
        const std::size_t wholeRows = (input.end - input.position) / rowSize;
        const int lastWhole = wholeRows < static_cast<std::size_t>(ROWS_PER_PATTERN - row)
                                  ? row + static_cast<int>(wholeRows)
                                  : ROWS_PER_PATTERN;
        const std::uint8_t *cells = input.buffer + input.position;
        for (; row < lastWhole; ++row, cells += rowSize) {
            earlierNotes[row] = cellCode(samples, cells + before);
            if (two) laterNotes[row] = cellCode(samples, cells + laterOffset);
        }
        input.position = static_cast<std::size_t>(cells - input.buffer);
        if (row == ROWS_PER_PATTERN) break;
        skip(input, before);
        earlierNotes[row] = readCell(input, samples);
        if (two) {
            skip(input, plan.between);
            laterNotes[row] = readCell(input, samples);
        }
        skip(input, plan.after);
    }
}

void readBlock(ModStream &input, const BlockPlan &plan, PatternBuffer *buffer, const SoundingSamples &samples) {
    if (plan.chosen == 0) {
        skip(input, plan.rowSize * ROWS_PER_PATTERN);
    } else if (plan.chosen == 1) {
        readChosenCells<false>(input, plan, buffer, samples);
    } else {
        readChosenCells<true>(input, plan, buffer, samples);
    }
}

}  // namespace

void readModPatterns(ModStream &input, Mod &mod, std::int8_t channel1, std::int8_t channel2) {
    const int blocks = blocksPerPattern(mod);
    BlockPlan plans[MAX_BLOCKS];
    for (int block = 0; block < blocks; ++block) {
        plans[block] = planBlock(block * mod.storedChannels + 1, mod.storedChannels, channel1, channel2);
    }
    const SoundingSamples samples = soundingSamples(mod);

    for (int pattern = 0; pattern < mod.patternCount; ++pattern) {
        PatternBuffer *buffer = new (std::nothrow) PatternBuffer;
        if (buffer == nullptr) error("Out of memory.");
        mod.patterns[pattern] = buffer;
        for (int block = 0; block < blocks; ++block) readBlock(input, plans[block], buffer, samples);
    }
}

void readModCells(ModStream &input, const Mod &mod, ModCells &cells) {
    const auto channels = static_cast<std::size_t>(mod.channels);
    const auto stored = static_cast<std::size_t>(mod.storedChannels);
    const std::size_t count = static_cast<std::size_t>(mod.patternCount) * ROWS_PER_PATTERN * channels;
    cells.stored.assign(count * CELL_SIZE, 0);
    cells.codes.assign(count, NOTE_REST);
    const auto blocks = static_cast<std::size_t>(blocksPerPattern(mod));
    for (std::size_t pattern = 0; pattern < mod.patternCount; ++pattern) {
        for (std::size_t block = 0; block < blocks; ++block) {
            for (std::size_t row = 0; row < ROWS_PER_PATTERN; ++row) {
                const std::size_t first = (pattern * ROWS_PER_PATTERN + row) * channels + block * stored;
                readExactly(input, &cells.stored[first * CELL_SIZE], stored * CELL_SIZE);
            }
        }
    }
    const SoundingSamples samples = soundingSamples(mod);
    for (std::size_t cell = 0; cell < count; ++cell) cells.codes[cell] = cellCode(samples, &cells.stored[cell * CELL_SIZE]);
}

void freePatterns(Mod &mod) {
    for (int pattern = 0; pattern < mod.patternCount; ++pattern) {
        delete mod.patterns[pattern];
        mod.patterns[pattern] = nullptr;
    }
}
