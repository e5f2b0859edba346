/*
 * Lays out a module in one byte vector: a header with fixed offsets, the patterns, then on request
 * a square wave for each sample. buildModule first settles whether there is a tag, since the
 * number of sample headers and the offsets after them depend on it. The pattern area is sized and
 * zeroed before the cells are placed, so cells not given stay empty. notePeriod turns note names
 * into the periods that cells hold, and writeFile saves finished bytes.
 */
#include "modbuilder.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

// Amiga periods of the five octaves, C to B, twelve a line.
constexpr std::uint16_t PERIODS[5][12] = {
    {1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907},
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
    {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226},
    {214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    {107, 101, 95, 90, 85, 80, 76, 71, 67, 64, 60, 57},
};

void put(std::vector<std::uint8_t> &bytes, std::size_t offset, std::uint8_t value) {
    if (bytes.size() <= offset) bytes.resize(offset + 1);
    bytes[offset] = value;
}

// High byte first, the opposite of put16 in littleendian.hpp: 428 (0x01AC) is stored as 0x01 0xAC.
void put16(std::vector<std::uint8_t> &bytes, std::size_t offset, std::uint16_t value) {
    put(bytes, offset, static_cast<std::uint8_t>(value >> 8));
    put(bytes, offset + 1, static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

std::uint16_t notePeriod(const std::string &note) {
    static const std::string letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (note.size() != 3 || note[2] < '0' || note[2] > '4') throw std::invalid_argument("note " + note);
    const std::size_t at = letters.find(note.substr(0, 2));
    // Names start at even places: "C#" is found at 2, so it is semitone 1 and "C#2" gives 404. An
    // odd place is a match across two names, such as "-C".
    if (at == std::string::npos || at % 2 != 0) throw std::invalid_argument("note " + note);
    return PERIODS[note[2] - '0'][at / 2];
}

std::vector<std::uint8_t> buildModule(const ModDescription &description) {
    const bool tagged = !description.tag.empty();
    const std::size_t sampleCount = tagged ? 31 : 15;
    if (description.samples.size() > sampleCount) throw std::invalid_argument("too many samples");
    if (tagged && description.tag.size() != 4) throw std::invalid_argument("a tag has four bytes");
    if (description.order.size() > 128) throw std::invalid_argument("the order table has 128 entries");

    if (!tagged && !description.afterTag.empty()) throw std::invalid_argument("no tag, nothing after it");
    // 20 bytes of title, 30 for each of 15 samples and 130 for song length, restart and orders
    // make 600; with 31 samples and the 4-byte tag it is 1084.
    std::vector<std::uint8_t> bytes(tagged ? 1084 + description.afterTag.size() : 600, 0);
    for (std::size_t i = 0; i < description.title.size() && i < 20; ++i) {
        bytes[i] = static_cast<std::uint8_t>(description.title[i]);
    }
    for (std::size_t i = 0; i < description.samples.size(); ++i) {
        const std::size_t header = 20 + 30 * i;
        const SampleInfo &sample = description.samples[i];
        const std::string name =
            i < description.sampleNames.size() ? description.sampleNames[i] : "sample " + std::to_string(i + 1);
        // The sample's length follows at byte 22 of its header, so a longer name would run into
        // it.
        if (name.size() > 22) throw std::invalid_argument("a sample name has 22 bytes at most");
        std::copy(name.begin(), name.end(), bytes.begin() + static_cast<long>(header));
        put16(bytes, header + 22, sample.lengthWords);
        put(bytes, header + 25, sample.volume);
        put16(bytes, header + 28, sample.looped ? sample.lengthWords : 1);  // repeat length 1: no loop
    }
    const std::size_t songAt = tagged ? 950 : 470;
    put(bytes, songAt, description.songLength);
    put(bytes, songAt + 1, description.restart);
    std::copy(description.order.begin(), description.order.end(), bytes.begin() + static_cast<long>(songAt + 2));
    if (tagged) std::copy(description.tag.begin(), description.tag.end(), bytes.begin() + 1080);
    std::copy(description.afterTag.begin(), description.afterTag.end(), bytes.begin() + 1084);

    int patternCount = description.patternCount;
    if (patternCount < 0) {
        patternCount = 1;
        for (std::uint8_t entry : description.order) {
            if (entry < 128) patternCount = std::max(patternCount, entry + 1);
        }
    }
    const std::size_t patternStart = bytes.size();
    const std::size_t rowSize = 4 * static_cast<std::size_t>(description.channels);
    bytes.resize(patternStart + static_cast<std::size_t>(patternCount) * 64 * rowSize, 0);
    for (const CellInfo &cell : description.cells) {
        if (cell.pattern < 0 || cell.pattern >= patternCount || cell.row < 0 || cell.row > 63 ||
            cell.channel < 1 || cell.channel > description.channels || cell.period > 0x0FFF) {
            throw std::invalid_argument("cell outside the module");
        }
        // With four channels a row takes 16 bytes, so pattern 1, row 2, channel 3 lies 66 * 16 + 8
        // = 1064 bytes after patternStart.
        const std::size_t at = patternStart + (static_cast<std::size_t>(cell.pattern) * 64 +
                                               static_cast<std::size_t>(cell.row)) * rowSize +
                               4 * static_cast<std::size_t>(cell.channel - 1);
        // The sample number is split around the period: sample 18 (0x12), period 428 and effect 12
        // give 0x11 0xAC 0x2C, then the parameter. The limit of 0x0FFF checked above keeps the
        // period out of the sample's bits.
        bytes[at] = static_cast<std::uint8_t>((cell.sample & 0xF0) | cell.period >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(cell.period & 0xFF);
        bytes[at + 2] = static_cast<std::uint8_t>((cell.sample & 0x0F) << 4 | (cell.effect & 0x0F));
        bytes[at + 3] = cell.parameter;
    }

    if (description.sampleData) {
        // A square wave of 32 bytes a cycle: a plain, steady tone for every sample.
        for (const SampleInfo &sample : description.samples) {
            // Twice the length, because lengthWords counts 16-bit words. As signed bytes the wave
            // swings between 64 and -64.
            for (std::size_t i = 0; i < 2u * sample.lengthWords; ++i) {
                bytes.push_back(i % 32 < 16 ? 0x40 : 0xC0);
            }
        }
    }
    return bytes;
}

void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A path that could not be opened leaves the stream failed, so this one check reports that
    // case too.
    if (!out) throw std::runtime_error("cannot write " + path);
}
