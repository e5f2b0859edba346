// Writes the starting corpus of the fuzz campaign: make_seeds DIRECTORY [MODULE...].
// Each file is a fuzz input as fuzzinput.hpp lays it out: a command line chosen from the
// harness's words, then a module built with tools/modbuilder. The corpus covers every tag the
// reader knows and the untagged 15-sample layout, one and two channels at every speed, songs of
// several patterns, silent samples, holds, damaged order tables, files cut short at the places
// where the reader changes what it reads, a module through a pipe, every kind of -o file, and
// a standard output that cannot be written. Each MODULE named after the directory is added as
// it is, with one and with two channels.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fuzzinput.hpp"
#include "modbuilder.hpp"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::string>;

std::uint8_t wordIndex(const std::string &word) {
    for (std::size_t i = 0; i < ARGUMENT_WORD_COUNT; ++i) {
        if (word == ARGUMENT_WORDS[i]) return static_cast<std::uint8_t>(i);
    }
    throw std::invalid_argument("not a harness word: " + word);
}

class Corpus {
public:
    explicit Corpus(fs::path directory) : directory_(std::move(directory)) {}

    // Argument 1 is the module, the words follow it.
    void add(const std::string &name, const Words &words, const Bytes &module) { write(name, words, 0, module); }

    // Argument 1 is the first word.
    void addFree(const std::string &name, const Words &words, const Bytes &module) {
        write(name, words, FREE_FIRST_ARGUMENT, module);
    }

    // Argument 1 is the module, and every write to standard output fails.
    void addFailingOutput(const std::string &name, const Words &words, const Bytes &module) {
        write(name, words, OUTPUT_TO_FULL_DEVICE, module);
    }

    int count() const { return count_; }

private:
    void write(const std::string &name, const Words &words, unsigned char flags, const Bytes &module) {
        if (words.size() > WORD_COUNT_MASK) throw std::invalid_argument("too many words for " + name);
        Bytes input;
        input.push_back(static_cast<std::uint8_t>(words.size() | flags));
        for (const std::string &word : words) input.push_back(wordIndex(word));
        input.insert(input.end(), module.begin(), module.end());
        writeFile((directory_ / name).string(), input);
        ++count_;
    }

    fs::path directory_;
    int count_ = 0;
};

// Samples 1 to 6: a sounding one, a silent one (volume 0), a placeholder one word long, a quiet
// looped one, one of exactly the shortest audible length, and one louder than a valid file allows.
std::vector<SampleInfo> seedSamples() {
    return {
        {100, 64, false}, {100, 0, false}, {1, 64, false}, {50, 40, true}, {2, 10, false}, {8, 200, false},
    };
}

// One channel of one pattern: notes across the five octaves, holds (a sample without a
// period), empty cells, silent and placeholder samples, sample numbers the file does not have,
// and the extreme and midpoint periods. shift makes the channels differ.
void addPart(ModDescription &description, int pattern, int channel, int shift) {
    static const std::uint16_t periods[] = {
        1712, 856, 428, 214, 107, 57, 1, 4095, 1713, 1664, 58, 1000, 453, 320, 143, 76,
    };
    for (int row = 0; row < 64; ++row) {
        const int kind = (row + shift) % 12;
        CellInfo cell;
        cell.pattern = pattern;
        cell.row = row;
        cell.channel = channel;
        cell.effect = static_cast<std::uint8_t>(row % 16);
        cell.parameter = static_cast<std::uint8_t>(row * 7);
        const std::uint16_t period = periods[static_cast<std::size_t>(row + shift * 3) % std::size(periods)];
        switch (kind) {
            case 0: cell.period = period; cell.sample = 1; break;
            case 1: cell.sample = 1; break;                          // hold
            case 2: continue;                                        // empty cell: a rest
            case 3: cell.period = period; cell.sample = 4; break;
            case 4: cell.sample = 4; break;                          // hold
            case 5: cell.period = period; cell.sample = 2; break;    // volume 0
            case 6: cell.period = period; cell.sample = 6; break;    // volume above 64
            case 7: cell.period = period; cell.sample = 3; break;    // one word long
            case 8: cell.period = period; cell.sample = 5; break;    // two words long
            case 9: cell.period = period; cell.sample = 31; break;   // an empty sample header
            case 10: cell.period = period; cell.sample = 200; break; // above 31
            default: cell.period = period; cell.sample = 17; break;  // above 15
        }
        description.cells.push_back(cell);
    }
}

ModDescription seedModule(const std::string &tag, int channels, int patterns) {
    ModDescription description;
    description.tag = tag;
    // Digital Tracker's tags have four more header bytes before the first pattern.
    if (tag.rfind("FA0", 0) == 0) description.afterTag = {0, 0, 0, 0};
    description.channels = channels;
    description.samples = seedSamples();
    for (int pattern = 0; pattern < patterns; ++pattern) {
        addPart(description, pattern, 1, pattern);
        if (channels >= 2) addPart(description, pattern, 2, pattern + 5);
        if (channels > 2) addPart(description, pattern, channels, pattern + 9);
    }
    description.order.clear();
    for (int pattern = 0; pattern < patterns; ++pattern) description.order.push_back(static_cast<std::uint8_t>(pattern));
    description.songLength = static_cast<std::uint8_t>(patterns);
    return description;
}

// Every tag of the reader's table, the ranges written out.
std::vector<std::pair<std::string, int>> allTags() {
    std::vector<std::pair<std::string, int>> tags = {
        {"M.K.", 4}, {"M!K!", 4}, {"M&K!", 4}, {"N.T.", 4}, {"CD81", 8}, {"OKTA", 8}, {"16CN", 16},
        {"32CN", 32}, {"FEST", 4}, {"NSMS", 4}, {"LARD", 4}, {"EXO4", 4}, {"CD61", 6}, {"OCTA", 8},
        {"FA04", 4},  {"FA06", 6}, {"FA08", 8},
    };
    for (int digit = 4; digit <= 9; ++digit) {
        tags.push_back({"FLT" + std::to_string(digit), digit});
        tags.push_back({"TDZ" + std::to_string(digit), digit});
    }
    for (int digit = 2; digit <= 9; ++digit) tags.push_back({std::to_string(digit) + "CHN", digit});
    for (int channels = 10; channels <= 32; ++channels) tags.push_back({std::to_string(channels) + "CH", channels});
    return tags;
}

// The largest channel number among the harness's words that a module of this many channels has.
std::string lastChannelWord(int channels) {
    static const int numbers[] = {32, 31, 9, 8, 6, 5, 4, 3, 2};
    for (int number : numbers) {
        if (number <= channels) return std::to_string(number);
    }
    return "1";
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes readModule(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void addTagged(Corpus &corpus) {
    const std::vector<Words> commandLines = {
        {}, {"-c", "2"}, {"-c", "1", "-c", "2"}, {"--slow"}, {"--fast", "-c", "2", "-c", "1"},
        {"-o", "@output"}, {"-c", "2", "-c", "1", "--slow"}, {"--fast"},
    };
    std::size_t next = 0;
    for (const auto &[tag, channels] : allTags()) {
        const Bytes module = buildModule(seedModule(tag, channels, 1));
        corpus.add("tag-" + tag, commandLines[next++ % commandLines.size()], module);
        if (channels > 2) corpus.add("tag-" + tag + "-last", {"-c", lastChannelWord(channels), "-c", "1"}, module);
    }
}

void addLayouts(Corpus &corpus) {
    const Bytes old = buildModule(seedModule("", 4, 2));
    corpus.add("untagged", {}, old);
    corpus.add("untagged-channel-4", {"-c", "4"}, old);
    corpus.add("untagged-two-slow", {"-c", "3", "-c", "1", "--slow"}, old);
    corpus.add("untagged-cut-in-order", {}, cut(old, 520));
    corpus.add("untagged-cut-in-pattern", {"-c", "2"}, cut(old, 700));
    corpus.add("untagged-shorter-than-tag", {}, cut(old, 1082));

    // A tag the table does not have: read as the old layout although 31 samples are stored.
    ModDescription unknown = seedModule("FA08", 8, 1);
    corpus.add("unknown-tag", {"-c", "2"}, buildModule(unknown));

    // Several patterns, played out of order and again.
    ModDescription song = seedModule("M.K.", 4, 3);
    song.order = {0, 1, 0, 2, 1};
    song.songLength = 5;
    const Bytes songBytes = buildModule(song);
    corpus.add("song", {"-c", "1", "-c", "2"}, songBytes);
    corpus.add("song-fast", {"--fast", "-c", "2"}, songBytes);
    corpus.add("song-slow", {"--slow"}, songBytes);

    // Junk past the song's end: the scan for stored patterns stops at the first entry above 127.
    ModDescription junk = seedModule("M.K.", 4, 2);
    junk.order = {0, 1, 200, 5};
    junk.songLength = 2;
    corpus.add("junk-after-song", {}, buildModule(junk));

    // An entry of the song names no possible pattern.
    ModDescription damaged = seedModule("M.K.", 4, 1);
    damaged.order = {0, 130};
    damaged.songLength = 2;
    corpus.add("damaged-order", {}, buildModule(damaged));

    // A stored song length above 128, played as 128 positions: code far longer than a board holds.
    ModDescription longSong = seedModule("M.K.", 4, 4);
    longSong.order.clear();
    for (int position = 0; position < 128; ++position) longSong.order.push_back(static_cast<std::uint8_t>(position % 4));
    longSong.songLength = 255;
    corpus.add("long-song", {"-c", "1", "-c", "2", "--slow"}, buildModule(longSong));

    // The order table names more patterns than are stored.
    ModDescription missing = seedModule("M.K.", 4, 1);
    missing.order = {0, 3};
    missing.songLength = 2;
    missing.patternCount = 1;
    corpus.add("patterns-missing", {"-c", "2"}, buildModule(missing));

    // A song of silence and one of a single held note.
    ModDescription quiet;
    corpus.add("silence", {"-c", "1", "-c", "3"}, buildModule(quiet));
    ModDescription held;
    held.samples = {{100, 64, true}};
    held.cells = {{0, 0, 1, 428, 1, 0, 0}, {0, 0, 2, 0, 1, 0, 0}};
    corpus.add("held", {}, buildModule(held));
    corpus.add("held-two", {"-c", "2", "-c", "1"}, buildModule(held));
}

void addCuts(Corpus &corpus) {
    const Bytes module = buildModule(seedModule("M.K.", 4, 1));
    const std::vector<std::pair<std::string, std::size_t>> cuts = {
        {"empty", 0},          {"title", 7},           {"sample-header", 500},
        {"song-length", 950},  {"restart", 951},       {"order-table", 1000},
        {"tag", 1082},         {"pattern-start", 1084}, {"chosen-cell", 1084 + 10 * 16 + 4 + 2},
        {"last-cell", 1084 + 1024 - 2},
    };
    for (const auto &[where, size] : cuts) corpus.add("cut-" + where, {"-c", "2"}, cut(module, size));
    corpus.add("cut-last-cell-chosen", {"-c", "4"}, cut(module, 1084 + 1024 - 2));
}

void addCommandLines(Corpus &corpus) {
    const Bytes module = buildModule(seedModule("M.K.", 4, 1));
    const std::vector<Words> lines = {
        {"--help"},
        {"-c", "2abc"},
        {"-c", "257"},
        {"-c", "99999999999999999999"},
        {"-c", "0"},
        {"-c", "-1"},
        {"-c", " +3"},
        {"-c", "5"},
        {"-c", "1", "-c", "1"},
        {"-c", "1", "-c", "2", "-c", "3"},
        {"--slow", "--fast"},
        {"-o", "/dev/full"},
        {"-o", "/nonexistent-dir/x"},
        {"-o", "@module"},
        {"-o", "@module-relative"},
        {"-o", "@directory"},
        {"-o", "--slow"},
        {"-o", "@output", "-o", "@output"},
        {"-o"},
        {"-c"},
        {"junk"},
        {"-c", "1", "-c", "2", "--fast", "-o", "@output"},
    };
    int number = 0;
    for (const Words &line : lines) corpus.add("arguments-" + std::to_string(++number), line, module);

    const std::vector<Words> freeLines = {
        {},
        {"--help"},
        {"@module", "-c", "2"},
        {"-c", "1", "@module"},
        {"."},
        {"/dev/full"},
        {"/nonexistent-dir/x"},
        {"@module-relative", "--fast"},
        {"@directory"},
        {"@module", "-o", "@module-relative"},
        {"@pipe"},
        {"@pipe", "-c", "2", "-c", "1"},
        {"@pipe", "-o", "@pipe"},
    };
    number = 0;
    for (const Words &line : freeLines) corpus.addFree("free-" + std::to_string(++number), line, module);

    corpus.add("output-to-pipe", {"-o", "@pipe"}, module);
    corpus.add("blanks-before-channel", {"-c", "\t\n\v\f\r 7"}, buildModule(seedModule("CD81", 8, 1)));
    corpus.addFailingOutput("stdout-fails", {}, module);
    corpus.addFailingOutput("stdout-fails-two", {"-c", "2", "-c", "1", "--fast"}, module);
    corpus.addFailingOutput("stdout-fails-to-file", {"-o", "@output"}, module);
    corpus.addFailingOutput("stdout-fails-cut", {}, cut(module, 1000));
    corpus.addFailingOutput("stdout-fails-help", {"--help"}, module);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: make_seeds DIRECTORY [MODULE...]\n");
        return 2;
    }
    try {
        const fs::path directory = argv[1];
        fs::create_directories(directory);
        Corpus corpus(directory);
        addTagged(corpus);
        addLayouts(corpus);
        addCuts(corpus);
        addCommandLines(corpus);
        for (int i = 2; i < argc; ++i) {
            const Bytes module = readModule(argv[i]);
            const std::string name = "module-" + fs::path(argv[i]).stem().string();
            corpus.add(name, {}, module);
            corpus.add(name + "-two", {"-c", "1", "-c", "2"}, module);
        }
        std::printf("%d seeds in %s\n", corpus.count(), directory.c_str());
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "make_seeds: %s\n", failure.what());
        return 1;
    }
    return 0;
}
