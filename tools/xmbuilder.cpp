#include "xmbuilder.hpp"

#include <stdexcept>

#include "littleendian.hpp"

// The layout of an XM 1.04 file, every number little-endian:
//
//   header, 336 bytes
//     0   17  "Extended Module: "
//     17  20  title, padded with zeros
//     37  1   0x1A
//     38  20  tracker name, padded with spaces
//     58  2   version, minor byte first: 0x0104
//     60  4   size of the header from this field on: 276
//     64  2   song length, 1 to 256
//     66  2   restart position
//     68  2   channels
//     70  2   patterns stored
//     72  2   instruments stored
//     74  2   flags: bit 0 set = linear frequencies, clear = Amiga periods
//     76  2   default speed, ticks a row
//     78  2   default tempo, beats a minute
//     80  256 order table, pattern numbers; the entries past the song length are 0
//   each pattern
//     0   4   size of the pattern header: 9
//     4   1   packing type, always 0
//     5   2   rows, 1 to 256
//     7   2   size of the cell data in bytes; 0 = every cell empty, no data
//     9       the cells, row by row, channel by channel: a cell is five bytes (note,
//             instrument, volume column, effect, parameter), or a flag byte with bit 7 set
//             whose bits 0 to 4 say which of those five follow
//   each instrument
//     0   4   size of the instrument header: 33 without samples, 263 with
//     4   22  name, padded with zeros
//     26  1   type, always 0
//     27  2   samples
//     29  4   size of a sample header: 40
//             -- the rest only when the instrument has samples --
//     33  96  key map: the sample, from 0, of each note 1 to 96
//     129 48  volume envelope, 12 points of (tick, value)
//     177 48  panning envelope, the same
//     225 1   volume envelope points     226 1 panning envelope points
//     227 1   volume sustain point       228 1 volume loop start   229 1 volume loop end
//     230 1   panning sustain point      231 1 panning loop start  232 1 panning loop end
//     233 1   volume envelope type       234 1 panning envelope type (bit 0 = on)
//     235 1   vibrato waveform  236 1 vibrato sweep  237 1 vibrato depth  238 1 vibrato rate
//     239 2   volume fadeout
//     241 22  reserved
//     then a 40-byte header for each sample:
//     0   4   length in bytes
//     4   4   loop start in bytes
//     8   4   loop length in bytes
//     12  1   volume, 0 to 64
//     13  1   finetune, signed, 128ths of a semitone
//     14  1   type: bits 0-1 loop (0 none, 1 forward, 2 ping-pong), bit 4 16-bit
//     15  1   panning, 0 to 255
//     16  1   relative note, signed semitones
//     17  1   reserved, 0 (0xAD marks ModPlug's 4-bit ADPCM)
//     18  22  name, padded with zeros
//     then each sample's data in turn, every point the difference from the one before (the
//     first from 0), a byte each or two bytes for 16-bit samples.
namespace {

constexpr std::size_t HEADER_SIZE_FROM_60 = 276;  // 20 bytes of fields and the 256 orders
constexpr std::uint32_t PATTERN_HEADER_SIZE = 9;
constexpr std::uint32_t EMPTY_INSTRUMENT_SIZE = 33;
constexpr std::uint32_t INSTRUMENT_SIZE = 263;
constexpr std::uint32_t SAMPLE_HEADER_SIZE = 40;
constexpr std::size_t MAX_SAMPLES = 16;   // FastTracker II's limit for an instrument
constexpr std::uint8_t PACKED = 0x80;     // bit 7 of a cell's first byte: a flag byte

// The text in a field of its size, the rest filled with the padding.
void putText(std::vector<std::uint8_t> &bytes, const std::string &text, std::size_t size, char padding,
             const char *what) {
    if (text.size() > size) throw std::invalid_argument(std::string(what) + " too long: " + text);
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : padding));
    }
}

void checkDescription(const XmDescription &description) {
    if (description.channels < 2 || description.channels > 32) throw std::invalid_argument("channels 2 to 32");
    if (description.order.empty() || description.order.size() > 256) {
        throw std::invalid_argument("a song of 1 to 256 positions");
    }
    if (description.speed < 1 || description.speed > 31) throw std::invalid_argument("speed 1 to 31");
    if (description.bpm < 32) throw std::invalid_argument("tempo 32 to 255");
    if (description.patterns.empty() || description.patterns.size() > 256) {
        throw std::invalid_argument("1 to 256 patterns");
    }
    for (const XmPattern &pattern : description.patterns) {
        if (pattern.rows < 1 || pattern.rows > 256) throw std::invalid_argument("a pattern of 1 to 256 rows");
    }
    for (const XmCell &cell : description.cells) {
        if (cell.pattern < 0 || static_cast<std::size_t>(cell.pattern) >= description.patterns.size()) {
            throw std::invalid_argument("cell in a pattern not stored");
        }
    }
    if (description.instruments.size() > 128) throw std::invalid_argument("at most 128 instruments");
    for (const XmInstrument &instrument : description.instruments) {
        if (instrument.samples.size() > MAX_SAMPLES) throw std::invalid_argument("at most 16 samples an instrument");
        if (instrument.fadeout > 4095) throw std::invalid_argument("fadeout 0 to 4095");
        for (const XmSample &sample : instrument.samples) {
            if (sample.volume > 64) throw std::invalid_argument("sample volume 0 to 64");
            if (sample.length > 0x7FFFFFFF / 2) throw std::invalid_argument("sample too long");
            if (sample.loopLength > 0 &&
                (sample.loopStart >= sample.length || sample.loopLength > sample.length - sample.loopStart)) {
                throw std::invalid_argument("a loop within the sample");
            }
        }
    }
}

// Every cell of the pattern, row by row, channel by channel; the ones not described are empty.
std::vector<XmCell> patternGrid(const XmDescription &description, int pattern) {
    const int rows = description.patterns[static_cast<std::size_t>(pattern)].rows;
    const int channels = description.channels;
    std::vector<XmCell> grid(static_cast<std::size_t>(rows * channels));
    std::vector<bool> taken(grid.size(), false);
    for (const XmCell &cell : description.cells) {
        if (cell.pattern != pattern) continue;
        if (cell.row < 0 || cell.row >= rows || cell.channel < 1 || cell.channel > channels) {
            throw std::invalid_argument("cell outside its pattern");
        }
        if (cell.note > XM_KEY_OFF || cell.instrument > 128 || cell.effect > 35) {
            throw std::invalid_argument("cell field out of range");
        }
        const std::size_t at = static_cast<std::size_t>(cell.row * channels + cell.channel - 1);
        if (taken[at]) throw std::invalid_argument("two cells at one place");
        taken[at] = true;
        grid[at] = cell;
    }
    return grid;
}

bool isEmpty(const XmCell &cell) {
    return cell.note == 0 && cell.instrument == 0 && cell.volume == 0 && cell.effect == 0 && cell.parameter == 0;
}

void putCell(std::vector<std::uint8_t> &data, const XmCell &cell, bool packed) {
    const std::uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter};
    std::uint8_t flags = PACKED;
    for (int i = 0; i < 5; ++i) {
        if (fields[i] != 0) flags = static_cast<std::uint8_t>(flags | 1 << i);
    }
    // A cell with all five fields would take six bytes packed: FastTracker II stores it whole.
    if (!packed || flags == (PACKED | 0x1F)) {
        for (std::uint8_t field : fields) put8(data, field);
        return;
    }
    put8(data, flags);
    for (std::uint8_t field : fields) {
        if (field != 0) put8(data, field);
    }
}

void putPattern(std::vector<std::uint8_t> &bytes, const XmDescription &description, int pattern) {
    const XmPattern &layout = description.patterns[static_cast<std::size_t>(pattern)];
    const std::vector<XmCell> grid = patternGrid(description, pattern);
    std::vector<std::uint8_t> data;
    bool anything = !layout.packed;
    for (const XmCell &cell : grid) {
        putCell(data, cell, layout.packed);
        anything = anything || !isEmpty(cell);
    }
    // FastTracker II stores a pattern of empty cells with no data at all.
    if (!anything) data.clear();
    put32(bytes, PATTERN_HEADER_SIZE);
    put8(bytes, 0);
    put16(bytes, static_cast<std::uint16_t>(layout.rows));
    put16(bytes, static_cast<std::uint16_t>(data.size()));  // at most 256 * 32 * 5 bytes
    bytes.insert(bytes.end(), data.begin(), data.end());
}

std::uint32_t bytesOf(const XmSample &sample, std::uint32_t points) {
    return sample.sixteenBit ? 2 * points : points;
}

void putSampleHeader(std::vector<std::uint8_t> &bytes, const XmSample &sample) {
    const bool looped = sample.loopLength > 0;
    put32(bytes, bytesOf(sample, sample.length));
    put32(bytes, looped ? bytesOf(sample, sample.loopStart) : 0);
    put32(bytes, looped ? bytesOf(sample, sample.loopLength) : 0);
    put8(bytes, sample.volume);
    put8(bytes, static_cast<std::uint8_t>(sample.finetune));
    std::uint8_t type = looped ? (sample.pingPong ? 2 : 1) : 0;
    if (sample.sixteenBit) type = static_cast<std::uint8_t>(type | 0x10);
    put8(bytes, type);
    put8(bytes, sample.panning);
    put8(bytes, static_cast<std::uint8_t>(sample.relativeNote));
    put8(bytes, 0);
    putText(bytes, sample.name, 22, '\0', "sample name");
}

void putSampleData(std::vector<std::uint8_t> &bytes, const XmSample &sample) {
    std::int16_t previous = 0;
    for (std::uint32_t i = 0; i < sample.length; ++i) {
        const std::int16_t point = squareWavePoint(sample, i);
        // The difference wraps around as the tracker's adder does: modulo 2^8 or 2^16.
        const auto delta = static_cast<std::uint16_t>(static_cast<std::uint16_t>(point) -
                                                      static_cast<std::uint16_t>(previous));
        if (sample.sixteenBit) {
            put16(bytes, delta);
        } else {
            put8(bytes, static_cast<std::uint8_t>(delta & 0xFF));
        }
        previous = point;
    }
}

void putInstrument(std::vector<std::uint8_t> &bytes, const XmInstrument &instrument) {
    const bool hasSamples = !instrument.samples.empty();
    put32(bytes, hasSamples ? INSTRUMENT_SIZE : EMPTY_INSTRUMENT_SIZE);
    putText(bytes, instrument.name, 22, '\0', "instrument name");
    put8(bytes, 0);
    put16(bytes, static_cast<std::uint16_t>(instrument.samples.size()));
    put32(bytes, SAMPLE_HEADER_SIZE);
    if (!hasSamples) return;

    bytes.insert(bytes.end(), instrument.keyMap.begin(), instrument.keyMap.end());
    // No envelopes: without a volume envelope a key-off silences the note at once.
    bytes.insert(bytes.end(), 2 * 48 + 8, 0);
    put8(bytes, 0);  // volume envelope type: off
    put8(bytes, 0);  // panning envelope type: off
    bytes.insert(bytes.end(), 4, 0);  // no vibrato
    put16(bytes, instrument.fadeout);
    bytes.insert(bytes.end(), 22, 0);

    for (const XmSample &sample : instrument.samples) putSampleHeader(bytes, sample);
    for (const XmSample &sample : instrument.samples) putSampleData(bytes, sample);
}

}  // namespace

std::uint8_t xmNote(const std::string &note) {
    static const std::string letters = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (note.size() != 3 || note[2] < '0' || note[2] > '7') throw std::invalid_argument("note " + note);
    const std::size_t at = letters.find(note.substr(0, 2));
    if (at == std::string::npos || at % 2 != 0) throw std::invalid_argument("note " + note);
    return static_cast<std::uint8_t>(1 + 12 * (note[2] - '0') + static_cast<int>(at / 2));
}

void mapKeys(XmInstrument &instrument, std::uint8_t first, std::uint8_t last, std::uint8_t sample) {
    if (first < 1 || last > 96 || first > last) throw std::invalid_argument("notes 1 to 96");
    for (int note = first; note <= last; ++note) instrument.keyMap[static_cast<std::size_t>(note - 1)] = sample;
}

std::int16_t squareWavePoint(const XmSample &sample, std::uint32_t i) {
    const std::int16_t height = sample.sixteenBit ? 16384 : 64;
    return i % 32 < 16 ? height : static_cast<std::int16_t>(-height);
}

std::vector<std::uint8_t> buildXm(const XmDescription &description) {
    checkDescription(description);
    std::vector<std::uint8_t> bytes;
    putText(bytes, "Extended Module: ", 17, '\0', "signature");
    putText(bytes, description.title, 20, '\0', "title");
    put8(bytes, 0x1A);
    putText(bytes, description.tracker, 20, ' ', "tracker name");
    put16(bytes, 0x0104);
    put32(bytes, HEADER_SIZE_FROM_60);
    put16(bytes, static_cast<std::uint16_t>(description.order.size()));
    put16(bytes, description.restart);
    put16(bytes, static_cast<std::uint16_t>(description.channels));
    put16(bytes, static_cast<std::uint16_t>(description.patterns.size()));
    put16(bytes, static_cast<std::uint16_t>(description.instruments.size()));
    put16(bytes, description.linearFrequencies ? 1 : 0);
    put16(bytes, description.speed);
    put16(bytes, description.bpm);
    bytes.insert(bytes.end(), description.order.begin(), description.order.end());
    bytes.resize(60 + HEADER_SIZE_FROM_60, 0);

    for (std::size_t pattern = 0; pattern < description.patterns.size(); ++pattern) {
        putPattern(bytes, description, static_cast<int>(pattern));
    }
    for (const XmInstrument &instrument : description.instruments) putInstrument(bytes, instrument);
    return bytes;
}
