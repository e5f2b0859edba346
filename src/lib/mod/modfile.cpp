#include "lib/mod/modfile.hpp"

#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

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
const char *const SEEK_FAILED = "Could not seek in file.";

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

Failure seekTo(ModStream &input, long offset) {
    if (std::fseek(input.file, offset, SEEK_SET) != 0) return Failure(SEEK_FAILED);
    input.position = input.end = 0;
    return Failure();
}

Failure skip(ModStream &input, std::size_t count) {
    const std::size_t buffered = input.end - input.position;
    if (count <= buffered) {
        input.position += count;
        return Failure();
    }
    // The file stands at the end of the buffered bytes. Past the end of a regular file the
    // seek succeeds and the next read comes up short.
    if (std::fseek(input.file, static_cast<long>(count - buffered), SEEK_CUR) != 0) return Failure(SEEK_FAILED);
    input.position = input.end = 0;
    return Failure();
}

// Copies size bytes, or fails if the file has fewer left.
Failure readExactly(ModStream &input, void *destination, std::size_t size) {
    auto *out = static_cast<unsigned char *>(destination);
    while (size > 0) {
        if (input.position == input.end) {
            input.end = std::fread(input.buffer, 1, sizeof input.buffer, input.file);
            input.position = 0;
            if (input.end == 0) return Failure(END_OF_FILE);
        }
        std::size_t part = input.end - input.position;
        if (part > size) part = size;
        std::memcpy(out, input.buffer + input.position, part);
        input.position += part;
        out += part;
        size -= part;
    }
    return Failure();
}

Failure readByte(ModStream &input, std::uint8_t &value) { return readExactly(input, &value, 1); }

Failure readBigEndian16(ModStream &input, std::uint16_t &value) {
    std::uint8_t bytes[2];
    if (Failure failure = readExactly(input, bytes, sizeof bytes)) return failure;
    value = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    return Failure();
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

bool hasModTag(ModStream &input) {
    char tag[TAG_SIZE];
    if (seekTo(input, TAG_OFFSET) || readExactly(input, tag, sizeof tag)) return false;
    return findTag(tag) != nullptr;
}

Failure readModTag(ModStream &input, Mod &mod) {
    char tag[TAG_SIZE];
    if (Failure failure = seekTo(input, TAG_OFFSET)) return failure;
    if (Failure failure = readExactly(input, tag, sizeof tag)) return failure;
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
    return Failure();
}

Failure readSampleHeaders(ModStream &input, Mod &mod, Song *names) {
    if (names != nullptr) {
        names->title.assign(TITLE_SIZE, '\0');
        names->instrumentNames.assign(MAX_SAMPLES + 1, std::string(SAMPLE_NAME_SIZE, '\0'));
        if (Failure failure = seekTo(input, 0)) return failure;
        if (Failure failure = readExactly(input, &names->title[0], TITLE_SIZE)) return failure;
    } else if (Failure failure = seekTo(input, TITLE_SIZE)) {
        return failure;
    }
    for (int sample = 1; sample <= mod.samples; ++sample) {
        if (names != nullptr) {
            std::string &name = names->instrumentNames[static_cast<std::size_t>(sample)];
            if (Failure failure = readExactly(input, &name[0], SAMPLE_NAME_SIZE)) return failure;
        } else if (Failure failure = skip(input, SAMPLE_NAME_SIZE)) {
            return failure;
        }
        std::uint16_t length;
        if (Failure failure = readBigEndian16(input, length)) return failure;
        if (length < SHORTEST_AUDIBLE_SAMPLE) {
            mod.volumes[sample] = 0;
            if (Failure failure = skip(input, 6)) return failure;  // finetune, volume, repeat start, repeat length
        } else {
            if (Failure failure = skip(input, 1)) return failure;  // finetune
            if (Failure failure = readByte(input, mod.volumes[sample])) return failure;
            if (Failure failure = skip(input, 4)) return failure;  // repeat start, repeat length
        }
    }
    return Failure();
}

Failure readOrderTable(ModStream &input, Mod &mod) {
    std::uint8_t storedLength;
    if (Failure failure = readByte(input, storedLength)) return failure;
    mod.songLength = storedLength > MAX_PATTERNS ? MAX_PATTERNS : storedLength;
    if (Failure failure = skip(input, 1)) return failure;  // restart position
    if (Failure failure = readExactly(input, mod.order, sizeof mod.order)) return failure;

    for (int position = 0; position < mod.songLength; ++position) {
        if (mod.order[position] >= MAX_PATTERNS) return Failure("Pattern number out of range! File may be damaged.");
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

    if (mod.samples != 15) return skip(input, static_cast<std::size_t>(TAG_SIZE + mod.headerAfterTag));
    return Failure();
}

Failure readModInfo(ModStream &input, Mod &mod, Song *names) {
    if (Failure failure = readModTag(input, mod)) return failure;
    if (Failure failure = readSampleHeaders(input, mod, names)) return failure;
    return readOrderTable(input, mod);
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

// Reads one chosen cell into code; from the buffer in place when it holds the whole cell.
Failure readCell(ModStream &input, const SoundingSamples &samples, NoteCode &code) {
    if (input.end - input.position >= CELL_SIZE) {
        const std::uint8_t *cell = input.buffer + input.position;
        input.position += CELL_SIZE;
        code = cellCode(samples, cell);
        return Failure();
    }
    std::uint8_t cell[CELL_SIZE];
    if (Failure failure = readExactly(input, cell, sizeof cell)) return failure;
    code = cellCode(samples, cell);
    return Failure();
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
    int earlierHeld, laterHeld;  // which held channel of the song each chosen channel is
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
    plan.earlierHeld = earlier == channel1 ? 0 : 1;
    plan.laterHeld = later == channel1 ? 0 : 1;
    return plan;
}

// The rows of a block with one chosen channel, or with two: a loop for each, so that the
// count is not tested again on every row.
template <bool two>
Failure readChosenCells(ModStream &input, const BlockPlan &plan, Pattern &pattern, const SoundingSamples &samples) {
    const std::size_t rowSize = plan.rowSize;
    const std::size_t before = plan.before;
    const std::size_t laterOffset = plan.laterOffset;
    NoteCode *const earlierNotes = pattern.channel(static_cast<std::size_t>(plan.earlierHeld));
    NoteCode *const laterNotes = pattern.channel(static_cast<std::size_t>(plan.laterHeld));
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
        if (Failure failure = skip(input, before)) return failure;
        if (Failure failure = readCell(input, samples, earlierNotes[row])) return failure;
        if (two) {
            if (Failure failure = skip(input, plan.between)) return failure;
            if (Failure failure = readCell(input, samples, laterNotes[row])) return failure;
        }
        if (Failure failure = skip(input, plan.after)) return failure;
    }
    return Failure();
}

Failure readBlock(ModStream &input, const BlockPlan &plan, Pattern &pattern, const SoundingSamples &samples) {
    if (plan.chosen == 0) return skip(input, plan.rowSize * ROWS_PER_PATTERN);
    if (plan.chosen == 1) return readChosenCells<false>(input, plan, pattern, samples);
    return readChosenCells<true>(input, plan, pattern, samples);
}

}  // namespace

Failure readModPatterns(ModStream &input, const Mod &mod, std::int8_t channel1, std::int8_t channel2, Song &song) {
    const int blocks = blocksPerPattern(mod);
    BlockPlan plans[MAX_BLOCKS];
    for (int block = 0; block < blocks; ++block) {
        plans[block] = planBlock(block * mod.storedChannels + 1, mod.storedChannels, channel1, channel2);
    }
    const SoundingSamples samples = soundingSamples(mod);

    song.channels = mod.channels;
    try {
        song.heldChannels.assign(1, channel1);
        if (channel2 >= 1) song.heldChannels.push_back(channel2);
        song.positions.assign(mod.order, mod.order + mod.songLength);
        song.patterns.resize(mod.patternCount);
        for (Pattern &pattern : song.patterns) {
            pattern.rows = ROWS_PER_PATTERN;
            pattern.notes.resize(song.heldChannels.size() * ROWS_PER_PATTERN);
        }
    } catch (const std::bad_alloc &) {
        return Failure("Out of memory.");
    }
    for (Pattern &pattern : song.patterns) {
        for (int block = 0; block < blocks; ++block) {
            if (Failure failure = readBlock(input, plans[block], pattern, samples)) return failure;
        }
    }
    return Failure();
}

Failure readModCells(ModStream &input, const Mod &mod, ModCells &cells) {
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
                if (Failure failure = readExactly(input, &cells.stored[first * CELL_SIZE], stored * CELL_SIZE)) {
                    return failure;
                }
            }
        }
    }
    const SoundingSamples samples = soundingSamples(mod);
    for (std::size_t cell = 0; cell < count; ++cell) cells.codes[cell] = cellCode(samples, &cells.stored[cell * CELL_SIZE]);
    return Failure();
}

Failure songOfCells(const Mod &mod, const ModCells &cells, Song &song) {
    const auto channels = static_cast<std::size_t>(mod.channels);
    try {
        song.channels = mod.channels;
        song.heldChannels.clear();
        for (int channel = 1; channel <= mod.channels; ++channel) song.heldChannels.push_back(channel);
        song.positions.assign(mod.order, mod.order + mod.songLength);
        song.patterns.assign(mod.patternCount, Pattern{});
        for (std::size_t number = 0; number < mod.patternCount; ++number) {
            Pattern &pattern = song.patterns[number];
            pattern.rows = ROWS_PER_PATTERN;
            pattern.notes.resize(channels * ROWS_PER_PATTERN);
            pattern.sources.resize(channels * ROWS_PER_PATTERN);
            for (std::size_t channel = 0; channel < channels; ++channel) {
                for (std::size_t row = 0; row < ROWS_PER_PATTERN; ++row) {
                    const std::size_t cell = (number * ROWS_PER_PATTERN + row) * channels + channel;
                    const std::uint8_t *stored = &cells.stored[cell * CELL_SIZE];
                    const std::uint16_t period = cellPeriod(stored);
                    RowSource &source = pattern.sources[channel * ROWS_PER_PATTERN + row];
                    source.instrument = cellSample(stored);
                    if (period > TOO_LOW_ABOVE) source.reach = -1;
                    if (period != 0 && period <= TOO_HIGH_FROM) source.reach = 1;
                    pattern.notes[channel * ROWS_PER_PATTERN + row] = cells.codes[cell];
                }
            }
        }
    } catch (const std::bad_alloc &) {
        return Failure("Out of memory.");
    }
    return Failure();
}
