#include "itbuilder.hpp"

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "littleendian.hpp"

// The layout of an Impulse Tracker module, all numbers little-endian; every offset below is
// counted from the start of the file.
//
// Header, 192 bytes:
//   0  "IMPM"                                 4  title, 26 bytes, NUL-terminated
//  30  pattern row highlight, 2 bytes        32  order count      34  instrument count
//  36  sample count                          38  pattern count
//  40  made with tracker version, 0x0214     42  compatible with version, 0x0214
//  44  flags: 1 = stereo, 4 = instruments (else samples alone), 8 = linear slides
//  46  special: 1 = a message follows        48  global volume, 0 to 128
//  49  mix volume, 0 to 128                  50  initial speed    51  initial tempo
//  52  stereo separation, 0 to 128           53  pitch wheel depth
//  54  message length     56  message offset (32 bits)            60  4 bytes reserved
//  64  channel pans, 64 bytes: 0 to 64 left to right, 100 surround, 128 added = disabled
// 128  channel volumes, 64 bytes, 0 to 64
// 192  order list, then the offsets of the instruments, samples and patterns (32 bits each)
//
// Instrument (format of 2.00 and later), 554 bytes:
//   0  "IMPI"           4  DOS file name, 12 bytes    16  0
//  17  new note action  18  duplicate check type      19  duplicate check action
//  20  fadeout          22  pitch-pan separation      23  pitch-pan centre
//  24  global volume, 0 to 128                        25  pan, 128 added = not used
//  26  random volume    27  random pan                28  tracker version   30  sample count
//  31  reserved         32  name, 26 bytes, NUL-terminated
//  58  filter cutoff    59  filter resonance          60  MIDI channel      61  MIDI program
//  62  MIDI bank (16 bits)
//  64  keyboard, 120 pairs (note 0 to 119, sample from 1, 0 = none) for the keys C-0 to B-9
// 304  volume envelope  386  pan envelope  468  pitch envelope, 82 bytes each: flags
//      (1 = on), node count, loop start, loop end, sustain start, sustain end, 25 nodes of a
//      value (8 bits) and a tick (16 bits), 1 byte reserved
// 550  4 bytes reserved
//
// Sample header, 80 bytes:
//   0  "IMPS"           4  DOS file name, 12 bytes    16  0
//  17  global volume, 0 to 64
//  18  flags: 1 = has data, 2 = 16-bit, 8 = compressed, 16 = looped
//  19  default volume, 0 to 64                        20  name, 26 bytes, NUL-terminated
//  46  conversion: 1 = signed                         47  pan, 128 added = used
//  48  length      52  loop start      56  loop end (in samples)
//  60  C5 speed, the rate of C-5 in Hz                64  sustain loop start   68  its end
//  72  offset of the data                             76  vibrato speed, depth, rate, waveform
//
// Pattern: its packed length (16 bits, the bytes after this 8-byte head), its rows (32 to 200),
// 4 bytes reserved, the packed rows. A row is its cells and a 0; a cell starts with its channel
// from 1, with 128 added when a mask byte follows (the mask of the channel's cell before is used
// otherwise). The mask says what follows: 1 = note, 2 = instrument, 4 = volume column,
// 8 = command and parameter (16 to 128: the channel's last note, instrument, volume or command
// again, with no byte of its own).

namespace {

constexpr std::size_t HEADER_SIZE = 192;
constexpr std::size_t INSTRUMENT_SIZE = 554;
constexpr std::size_t SAMPLE_HEADER_SIZE = 80;
constexpr std::uint16_t VERSION = 0x0214;

void putTag(std::vector<std::uint8_t> &bytes, std::size_t at, const char (&tag)[5]) {
    for (std::size_t i = 0; i < 4; ++i) put8(bytes, at + i, static_cast<std::uint8_t>(tag[i]));
}

void putText(std::vector<std::uint8_t> &bytes, std::size_t at, const std::string &text, std::size_t field) {
    if (text.size() >= field) throw std::invalid_argument("\"" + text + "\" does not fit its field");
    for (std::size_t i = 0; i < text.size(); ++i) put8(bytes, at + i, static_cast<std::uint8_t>(text[i]));
}

std::uint32_t offset(const std::vector<std::uint8_t> &bytes) {
    if (bytes.size() > 0xFFFFFFFFu) throw std::invalid_argument("the file is too large for its offsets");
    return static_cast<std::uint32_t>(bytes.size());
}

// An envelope that is off, with the two nodes Impulse Tracker gives a new instrument.
void putEnvelope(std::vector<std::uint8_t> &bytes, std::size_t at, std::int8_t level) {
    put8(bytes, at + 1, 2);
    put8(bytes, at + 6, static_cast<std::uint8_t>(level));
    put8(bytes, at + 9, static_cast<std::uint8_t>(level));
    put16(bytes, at + 10, 100);
}

void putInstrument(std::vector<std::uint8_t> &bytes, std::size_t at, const ItInstrument &instrument) {
    bytes.resize(at + INSTRUMENT_SIZE, 0);
    putTag(bytes, at, "IMPI");
    put8(bytes, at + 23, 60);        // pitch-pan centre C-5
    put8(bytes, at + 24, 128);
    put8(bytes, at + 25, 128 | 32);  // its pan not used
    put16(bytes, at + 28, VERSION);
    std::set<std::uint8_t> samples;
    for (const ItKey &key : instrument.keys) {
        if (key.sample != 0) samples.insert(key.sample);
    }
    put8(bytes, at + 30, static_cast<std::uint8_t>(samples.size()));
    putText(bytes, at + 32, instrument.name, 26);
    put8(bytes, at + 61, 255);       // no MIDI program
    put16(bytes, at + 62, 0xFFFF);   // no MIDI bank
    for (std::size_t key = 0; key < 120; ++key) {
        if (instrument.keys[key].note > 119) throw std::invalid_argument("a key plays a note 0 to 119");
        put8(bytes, at + 64 + 2 * key, instrument.keys[key].note);
        put8(bytes, at + 65 + 2 * key, instrument.keys[key].sample);
    }
    putEnvelope(bytes, at + 304, 64);
    putEnvelope(bytes, at + 386, 0);
    putEnvelope(bytes, at + 468, 0);
}

std::vector<std::uint8_t> packPattern(int rows, const std::map<std::pair<int, int>, const ItCell *> &cells) {
    std::vector<std::uint8_t> packed;
    auto cell = cells.begin();
    for (int row = 0; row < rows; ++row) {
        for (; cell != cells.end() && cell->first.first == row; ++cell) {
            const ItCell &c = *cell->second;
            const std::uint8_t mask = static_cast<std::uint8_t>((c.note ? 1 : 0) | (c.instrument != 0 ? 2 : 0) |
                                                                (c.volume ? 4 : 0) | (c.effect != 0 ? 8 : 0));
            if (mask == 0) continue;
            // Every cell carries its own mask, so that no cell depends on the one before.
            packed.push_back(static_cast<std::uint8_t>(c.channel | 128));
            packed.push_back(mask);
            if (c.note) packed.push_back(*c.note);
            if (c.instrument != 0) packed.push_back(c.instrument);
            if (c.volume) packed.push_back(*c.volume);
            if (c.effect != 0) {
                packed.push_back(static_cast<std::uint8_t>(c.effect - 'A' + 1));
                packed.push_back(c.parameter);
            }
        }
        packed.push_back(0);
    }
    return packed;
}

}  // namespace

std::array<ItKey, 120> itKeyMap(std::uint8_t sample) {
    std::array<ItKey, 120> keys{};
    for (std::size_t key = 0; key < keys.size(); ++key) keys[key] = ItKey{static_cast<std::uint8_t>(key), sample};
    return keys;
}

std::uint8_t itNote(const std::string &note) {
    static const std::string letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (note.size() != 3 || note[2] < '0' || note[2] > '9') throw std::invalid_argument("note " + note);
    const std::size_t at = letters.find(note.substr(0, 2));
    if (at == std::string::npos || at % 2 != 0) throw std::invalid_argument("note " + note);
    return static_cast<std::uint8_t>(12 * (note[2] - '0') + static_cast<int>(at / 2));
}

std::vector<std::uint8_t> buildIt(const ItDescription &description) {
    const std::size_t instrumentCount = description.instruments.size();
    const std::size_t sampleCount = description.samples.size();
    const std::size_t patternCount = description.patterns.size();
    if (description.order.size() > 255 || instrumentCount > 255 || sampleCount > 255 || patternCount > 255) {
        throw std::invalid_argument("more orders, instruments, samples or patterns than the format holds");
    }
    if (!description.instrumentMode && instrumentCount != 0) {
        throw std::invalid_argument("a module in sample mode has no instruments");
    }
    if (description.channels < 1 || description.channels > 64) throw std::invalid_argument("1 to 64 channels");
    for (const ItPattern &pattern : description.patterns) {
        if (pattern.rows < 32 || pattern.rows > 200) throw std::invalid_argument("a pattern has 32 to 200 rows");
    }

    // Each pattern's cells by row and channel, so that they are packed in that order.
    std::vector<std::map<std::pair<int, int>, const ItCell *>> cells(patternCount);
    for (const ItCell &cell : description.cells) {
        if (cell.pattern < 0 || static_cast<std::size_t>(cell.pattern) >= patternCount || cell.row < 0 ||
            cell.row >= description.patterns[static_cast<std::size_t>(cell.pattern)].rows || cell.channel < 1 ||
            cell.channel > description.channels || (cell.effect != 0 && (cell.effect < 'A' || cell.effect > 'Z'))) {
            throw std::invalid_argument("cell outside the module");
        }
        if (!cells[static_cast<std::size_t>(cell.pattern)].emplace(std::make_pair(cell.row, cell.channel), &cell).second) {
            throw std::invalid_argument("two cells in one place");
        }
    }

    std::vector<std::uint8_t> bytes(HEADER_SIZE, 0);
    putTag(bytes, 0, "IMPM");
    putText(bytes, 4, description.title, 26);
    put8(bytes, 30, 4);   // a beat of 4 rows
    put8(bytes, 31, 16);  // a bar of 16 rows
    put16(bytes, 32, static_cast<std::uint16_t>(description.order.size()));
    put16(bytes, 34, static_cast<std::uint16_t>(instrumentCount));
    put16(bytes, 36, static_cast<std::uint16_t>(sampleCount));
    put16(bytes, 38, static_cast<std::uint16_t>(patternCount));
    put16(bytes, 40, VERSION);
    put16(bytes, 42, VERSION);
    put16(bytes, 44, static_cast<std::uint16_t>(1 | 8 | (description.instrumentMode ? 4 : 0)));
    put8(bytes, 48, 128);
    put8(bytes, 49, 48);
    put8(bytes, 50, description.speed);
    put8(bytes, 51, description.tempo);
    put8(bytes, 52, 128);
    for (std::size_t i = 0; i < 64; ++i) {
        const bool enabled = i < static_cast<std::size_t>(description.channels);
        put8(bytes, 64 + i, enabled ? 32 : 128 | 32);  // the middle
        put8(bytes, 128 + i, 64);
    }
    bytes.insert(bytes.end(), description.order.begin(), description.order.end());
    const std::size_t instrumentOffsets = bytes.size();
    const std::size_t sampleOffsets = instrumentOffsets + 4 * instrumentCount;
    const std::size_t patternOffsets = sampleOffsets + 4 * sampleCount;
    bytes.resize(patternOffsets + 4 * patternCount, 0);

    for (std::size_t i = 0; i < instrumentCount; ++i) {
        put32(bytes, instrumentOffsets + 4 * i, offset(bytes));
        putInstrument(bytes, bytes.size(), description.instruments[i]);
    }

    std::vector<std::size_t> sampleAt;
    for (std::size_t i = 0; i < sampleCount; ++i) {
        const ItSample &sample = description.samples[i];
        put32(bytes, sampleOffsets + 4 * i, offset(bytes));
        sampleAt.push_back(bytes.size());
        const std::size_t at = sampleAt.back();
        bytes.resize(at + SAMPLE_HEADER_SIZE, 0);
        putTag(bytes, at, "IMPS");
        put8(bytes, at + 17, 64);
        put8(bytes, at + 18, static_cast<std::uint8_t>((sample.length > 0 ? 1 : 0) | (sample.looped ? 16 : 0)));
        put8(bytes, at + 19, sample.volume);
        putText(bytes, at + 20, sample.name, 26);
        put8(bytes, at + 46, 1);
        put8(bytes, at + 47, 32);
        put32(bytes, at + 48, sample.length);
        put32(bytes, at + 52, sample.loopStart);
        put32(bytes, at + 56, sample.loopEnd);
        put32(bytes, at + 60, sample.c5speed);
    }

    for (std::size_t i = 0; i < patternCount; ++i) {
        put32(bytes, patternOffsets + 4 * i, offset(bytes));
        const int rows = description.patterns[i].rows;
        const std::vector<std::uint8_t> packed = packPattern(rows, cells[i]);
        if (packed.size() > 0xFFFF) throw std::invalid_argument("a pattern packs into 65535 bytes at most");
        const std::size_t at = bytes.size();
        put16(bytes, at, static_cast<std::uint16_t>(packed.size()));
        put16(bytes, at + 2, static_cast<std::uint16_t>(rows));
        bytes.resize(at + 8, 0);
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    }

    for (std::size_t i = 0; i < sampleCount; ++i) {
        const ItSample &sample = description.samples[i];
        if (sample.length == 0) continue;
        put32(bytes, sampleAt[i] + 72, offset(bytes));
        // A square wave of 32 samples a cycle, signed: a plain, steady tone.
        for (std::uint32_t n = 0; n < sample.length; ++n) bytes.push_back(n % 32 < 16 ? 0x40 : 0xC0);
    }
    return bytes;
}
