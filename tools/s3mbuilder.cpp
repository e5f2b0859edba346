#include "s3mbuilder.hpp"

#include <map>
#include <stdexcept>
#include <utility>

#include "littleendian.hpp"

// The layout of a Scream Tracker 3 module, all numbers little-endian. A parapointer is an
// offset in the file divided by 16.
//
// Header, 96 bytes:
//   0  title, 28 bytes, NUL-terminated      28  0x1A
//  29  file type, 16 = module               30  2 bytes reserved
//  32  order count (even)                   34  instrument count
//  36  pattern count                        38  flags
//  40  tracker and version, 0x1320 = ST3.20 42  sample format: 1 = signed, 2 = unsigned
//  44  "SCRM"                               48  global volume, 0 to 64
//  49  initial speed, ticks per row         50  initial tempo, beats per minute
//  51  master volume, 128 added for stereo  52  ultra click removal
//  53  0xFC if a table of channel pans follows the parapointers
//  54  8 bytes reserved                     62  parapointer of special data, 0 = none
//  64  channel settings, 32 bytes
//  96  order list, then the instruments' parapointers, then the patterns' (16 bits each)
//
// Instrument of type 1 (a sample), 80 bytes:
//   0  type: 0 = empty, 1 = sample          1  DOS file name, 12 bytes
//  13  parapointer of the data, high byte   14  parapointer of the data, low 16 bits
//  16  length in bytes                      20  loop start     24  loop end (32 bits each)
//  28  default volume, 0 to 64              29  reserved       30  packing, 0 = none
//  31  flags: 1 = looped, 2 = stereo, 4 = 16-bit
//  32  C2SPD, rate of C-4 in Hz (32 bits, 16 used)             36  12 bytes used by ST3 alone
//  48  name, 28 bytes, NUL-terminated      76  "SCRS"
//
// Pattern, always 64 rows: its packed length in bytes counting the 2 of the length itself, then
// for every row its cells and a 0. A cell starts with a byte holding the channel (0 to 31) and
// what follows: 32 = note and instrument, 64 = volume, 128 = command and info.

namespace {

constexpr std::size_t HEADER_SIZE = 96;
constexpr std::size_t INSTRUMENT_SIZE = 80;
constexpr int ROWS = 64;

void putText(std::vector<std::uint8_t> &bytes, std::size_t at, const std::string &text, std::size_t field) {
    if (text.size() >= field) throw std::invalid_argument("\"" + text + "\" does not fit its field");
    for (std::size_t i = 0; i < text.size(); ++i) put8(bytes, at + i, static_cast<std::uint8_t>(text[i]));
}

// Pads the file to the next paragraph and returns its parapointer.
std::uint16_t nextParagraph(std::vector<std::uint8_t> &bytes) {
    bytes.resize((bytes.size() + 15) / 16 * 16, 0);
    if (bytes.size() / 16 > 0xFFFF) throw std::invalid_argument("the file is too large for its parapointers");
    return static_cast<std::uint16_t>(bytes.size() / 16);
}

std::vector<std::uint8_t> packPattern(const std::map<std::pair<int, int>, const S3mCell *> &cells) {
    std::vector<std::uint8_t> packed = {0, 0};  // the length, filled in below
    auto cell = cells.begin();
    for (int row = 0; row < ROWS; ++row) {
        for (; cell != cells.end() && cell->first.first == row; ++cell) {
            const S3mCell &c = *cell->second;
            const bool noteField = c.note != S3M_NO_NOTE || c.instrument != 0;
            const std::uint8_t what = static_cast<std::uint8_t>(
                (c.channel - 1) | (noteField ? 32 : 0) | (c.volume ? 64 : 0) | (c.effect != 0 ? 128 : 0));
            if (what == c.channel - 1) continue;  // nothing in it
            packed.push_back(what);
            if (noteField) {
                packed.push_back(c.note);
                packed.push_back(c.instrument);
            }
            if (c.volume) packed.push_back(*c.volume);
            if (c.effect != 0) {
                packed.push_back(static_cast<std::uint8_t>(c.effect - 'A' + 1));
                packed.push_back(c.parameter);
            }
        }
        packed.push_back(0);
    }
    put16(packed, 0, static_cast<std::uint16_t>(packed.size()));
    return packed;
}

}  // namespace

std::uint8_t s3mNote(const std::string &note) {
    static const std::string letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (note.size() != 3 || note[2] < '0' || note[2] > '7') throw std::invalid_argument("note " + note);
    const std::size_t at = letters.find(note.substr(0, 2));
    if (at == std::string::npos || at % 2 != 0) throw std::invalid_argument("note " + note);
    return static_cast<std::uint8_t>((note[2] - '0') << 4 | at / 2);
}

std::vector<std::uint8_t> buildS3m(const S3mDescription &description) {
    std::vector<std::uint8_t> order = description.order;
    if (order.size() % 2 != 0) order.push_back(S3M_ORDER_END);
    if (order.size() > 255 || description.samples.size() > 255 || description.patternCount < 0 ||
        description.patternCount > 255 || description.channelSettings.size() > 32) {
        throw std::invalid_argument("more orders, instruments, patterns or channels than the format holds");
    }
    const std::size_t patternCount = static_cast<std::size_t>(description.patternCount);

    // Each pattern's cells by row and channel, so that they are packed in that order.
    std::vector<std::map<std::pair<int, int>, const S3mCell *>> patterns(patternCount);
    for (const S3mCell &cell : description.cells) {
        if (cell.pattern < 0 || cell.pattern >= description.patternCount || cell.row < 0 || cell.row >= ROWS ||
            cell.channel < 1 || cell.channel > 32 || (cell.effect != 0 && (cell.effect < 'A' || cell.effect > 'Z'))) {
            throw std::invalid_argument("cell outside the module");
        }
        if (!patterns[static_cast<std::size_t>(cell.pattern)].emplace(std::make_pair(cell.row, cell.channel), &cell).second) {
            throw std::invalid_argument("two cells in one place");
        }
    }

    std::vector<std::uint8_t> bytes(HEADER_SIZE, 0);
    putText(bytes, 0, description.title, 28);
    put8(bytes, 28, 0x1A);
    put8(bytes, 29, 16);
    put16(bytes, 32, static_cast<std::uint16_t>(order.size()));
    put16(bytes, 34, static_cast<std::uint16_t>(description.samples.size()));
    put16(bytes, 36, static_cast<std::uint16_t>(patternCount));
    put16(bytes, 40, 0x1320);
    put16(bytes, 42, 2);
    bytes[44] = 'S';
    bytes[45] = 'C';
    bytes[46] = 'R';
    bytes[47] = 'M';
    put8(bytes, 48, 64);
    put8(bytes, 49, description.speed);
    put8(bytes, 50, description.tempo);
    put8(bytes, 51, 128 | 48);
    put8(bytes, 52, 16);
    for (std::size_t i = 0; i < 32; ++i) {
        put8(bytes, 64 + i, i < description.channelSettings.size() ? description.channelSettings[i] : S3M_CHANNEL_UNUSED);
    }
    bytes.insert(bytes.end(), order.begin(), order.end());
    const std::size_t instrumentPointers = bytes.size();
    const std::size_t patternPointers = instrumentPointers + 2 * description.samples.size();
    bytes.resize(patternPointers + 2 * patternCount, 0);

    std::vector<std::size_t> instrumentAt;
    for (std::size_t i = 0; i < description.samples.size(); ++i) {
        const std::uint16_t paragraph = nextParagraph(bytes);
        put16(bytes, instrumentPointers + 2 * i, paragraph);
        instrumentAt.push_back(bytes.size());
        const S3mSample &sample = description.samples[i];
        bytes.resize(bytes.size() + INSTRUMENT_SIZE, 0);
        const std::size_t at = instrumentAt.back();
        putText(bytes, at + 48, sample.name, 28);
        if (!sample.present) continue;
        put8(bytes, at, 1);
        put32(bytes, at + 16, sample.length);
        put32(bytes, at + 20, sample.loopStart);
        put32(bytes, at + 24, sample.loopEnd);
        put8(bytes, at + 28, sample.volume);
        put8(bytes, at + 31, sample.looped ? 1 : 0);
        put32(bytes, at + 32, sample.c2spd);
        bytes[at + 76] = 'S';
        bytes[at + 77] = 'C';
        bytes[at + 78] = 'R';
        bytes[at + 79] = 'S';
    }

    for (std::size_t i = 0; i < patternCount; ++i) {
        put16(bytes, patternPointers + 2 * i, nextParagraph(bytes));
        const std::vector<std::uint8_t> packed = packPattern(patterns[i]);
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    }

    for (std::size_t i = 0; i < description.samples.size(); ++i) {
        const S3mSample &sample = description.samples[i];
        if (!sample.present || sample.length == 0) continue;
        const std::uint16_t paragraph = nextParagraph(bytes);
        put8(bytes, instrumentAt[i] + 13, 0);  // the high byte of a 24-bit parapointer
        put16(bytes, instrumentAt[i] + 14, paragraph);
        // A square wave of 32 bytes a cycle around the unsigned middle, 128: a plain, steady tone.
        for (std::uint32_t n = 0; n < sample.length; ++n) bytes.push_back(n % 32 < 16 ? 0xC0 : 0x40);
    }
    return bytes;
}
