#include "lib/mod/xmpfile.hpp"

#include <xmp.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

// libxmp numbers keys from 0, one a semitone, its key 60 being the note of period 428 in a
// .mod (it takes a period p for key 12 log2(13696 / p), rounded): velmora's middle c, code
// 25. Key k is code k - 35, so that a .mod read through libxmp gives the codes of velmora's
// own reader.
constexpr int KEY_OF_CODE_ZERO = 35;

// Shorter samples are placeholders, as in a .mod, where a sample of under 2 words is silent.
constexpr int SHORTEST_AUDIBLE_SAMPLE = 4;

// The sample that plays for an instrument and an event, as libxmp's player finds it: through the
// instrument's key map for a note, its first sample for an event with no note.
const xmp_subinstrument *soundingSample(const xmp_module &module, const xmp_instrument &instrument, int key) {
    const xmp_subinstrument *sub = nullptr;
    if (key >= 0 && key < XMP_MAX_KEYS) {
        const int mapped = instrument.map[key].ins;
        if (mapped != 0xFF && mapped < instrument.nsm) sub = &instrument.sub[mapped];
    } else if (instrument.nsm > 0) {
        sub = &instrument.sub[0];
    }
    if (sub == nullptr || sub->vol == 0) return nullptr;
    if (sub->sid < 0 || sub->sid >= module.smp) return nullptr;
    if (module.xxs[sub->sid].len < SHORTEST_AUDIBLE_SAMPLE) return nullptr;
    return sub;
}

// A name as libxmp keeps it: up to its first zero byte.
std::string storedText(const char *bytes, std::size_t size) { return std::string(bytes, std::find(bytes, bytes + size, '\0')); }

constexpr int END_MARKER = 0xFF;

// The song patterns that one pattern of the module becomes: first and count.
struct Pieces {
    int first = -1;
    int count = 0;
};

}  // namespace

std::string xmpFormat(const char *path) {
    xmp_test_info info{};
    if (xmp_test_module(path, &info) != 0) return std::string();
    return storedText(info.type, sizeof info.type);
}

Failure damagedModule(const std::string &format) {
    return Failure("The file is a " + format + " module but cannot be read: it is damaged or cut short.");
}

XmpModule::~XmpModule() {
    if (context_ == nullptr) return;
    // Releasing a module that did not load is a fault in libxmp's eyes; freeing the context
    // releases a loaded one.
    xmp_free_context(context_);
}

Failure XmpModule::load(const char *path, const std::string &format) {
    if (context_ == nullptr) context_ = xmp_create_context();
    if (context_ == nullptr) return Failure("Out of memory.");
    const int result = xmp_load_module(context_, path);
    if (result == 0) return Failure();
    if (result == -XMP_ERROR_SYSTEM) return Failure("Could not open file.");
    return damagedModule(format);
}

const xmp_module &XmpModule::module() const {
    xmp_module_info info{};
    xmp_get_module_info(context_, &info);
    return *info.mod;
}

int XmpModule::channels() const { return module().chn; }

XmpCell xmpCell(const xmp_module &module, const xmp_event &event) {
    XmpCell cell{NOTE_REST, RowSource{event.ins, 0}};
    // No instrument: a rest, as a .mod cell without a sample number is.
    if (event.ins == 0 || event.ins > module.ins) return cell;
    if (event.note == XMP_KEY_OFF || event.note == XMP_KEY_CUT || event.note == XMP_KEY_FADE) return cell;
    const xmp_instrument &instrument = module.xxi[event.ins - 1];
    const int key = event.note - 1;  // -1: no note
    const xmp_subinstrument *sub = soundingSample(module, instrument, key);
    if (sub == nullptr) return cell;
    if (event.note == 0) {
        cell.code = NOTE_HOLD;
        return cell;
    }
    // The pitch that sounds: the key moved by the key map and by the sample's transpose, in whole
    // semitones (their finetunes are left out, as a .mod's are).
    int sounding = key + sub->xpo;
    if (key < XMP_MAX_KEYS) sounding += instrument.map[key].xpo;
    const int code = sounding - KEY_OF_CODE_ZERO;
    if (code < 1) {
        cell.code = 1;
        cell.source.reach = -1;
    } else if (code > NOTE_HIGHEST) {
        cell.code = NOTE_HIGHEST;
        cell.source.reach = 1;
    } else {
        cell.code = static_cast<NoteCode>(code);
    }
    return cell;
}

Failure readXmpSong(const XmpModule &file, std::int8_t channel1, std::int8_t channel2, bool sources, Song &song) {
    return readXmpSong(file.module(), channel1, channel2, sources, song);
}

Failure readXmpSong(const xmp_module &module, std::int8_t channel1, std::int8_t channel2, bool sources, Song &song) {
    try {
        song = Song{};
        song.channels = module.chn;
        if (channel1 == 0) {
            for (int channel = 1; channel <= module.chn; ++channel) song.heldChannels.push_back(channel);
        } else {
            song.heldChannels.push_back(channel1);
            if (channel2 >= 1) song.heldChannels.push_back(channel2);
        }
        const std::size_t held = song.heldChannels.size();

        std::vector<Pieces> pieces(static_cast<std::size_t>(module.pat));
        for (int position = 0; position < module.len && position < XMP_MAX_MOD_LENGTH; ++position) {
            const int number = module.xxo[position];
            // An entry that names no pattern plays nothing: the skip marker of S3M and IT,
            // 254, is passed over; their end marker, 255, ends the song, as the trackers and
            // libxmp's player end it there.
            if (number >= module.pat && number == END_MARKER) break;
            if (number >= module.pat || module.xxp[number] == nullptr || module.xxp[number]->rows <= 0) continue;
            const xmp_pattern &stored = *module.xxp[number];
            Pieces &made = pieces[static_cast<std::size_t>(number)];
            if (made.first < 0) {
                made.first = static_cast<int>(song.patterns.size());
                made.count = (stored.rows + MAX_PATTERN_ROWS - 1) / MAX_PATTERN_ROWS;
                if (made.first + made.count > MAX_SONG_PATTERNS) {
                    return Failure("The song has more patterns than velmora can hold (256).");
                }
                for (int piece = 0; piece < made.count; ++piece) {
                    Pattern pattern;
                    const int start = piece * MAX_PATTERN_ROWS;
                    pattern.rows = std::min(MAX_PATTERN_ROWS, stored.rows - start);
                    const auto rows = static_cast<std::size_t>(pattern.rows);
                    pattern.notes.assign(held * rows, NOTE_REST);
                    if (sources) pattern.sources.assign(held * rows, RowSource{});
                    for (std::size_t h = 0; h < held; ++h) {
                        const xmp_track *track = module.xxt[stored.index[song.heldChannels[h] - 1]];
                        for (std::size_t row = 0; row < rows; ++row) {
                            const int at = start + static_cast<int>(row);
                            if (track == nullptr || at >= track->rows) continue;
                            const XmpCell cell = xmpCell(module, track->event[at]);
                            pattern.notes[h * rows + row] = cell.code;
                            if (sources) pattern.sources[h * rows + row] = cell.source;
                        }
                    }
                    song.patterns.push_back(std::move(pattern));
                }
            }
            if (song.positions.size() + static_cast<std::size_t>(made.count) > MAX_SONG_POSITIONS) {
                return Failure("The song is longer than velmora can hold (256 positions).");
            }
            for (int piece = 0; piece < made.count; ++piece) {
                song.positions.push_back(static_cast<std::uint8_t>(made.first + piece));
            }
        }
        if (sources) {
            song.title = storedText(module.name, sizeof module.name);
            song.format = storedText(module.type, sizeof module.type);
            song.instrumentNames.assign(1, std::string());
            for (int instrument = 0; instrument < module.ins; ++instrument) {
                song.instrumentNames.push_back(
                    storedText(module.xxi[instrument].name, sizeof module.xxi[instrument].name));
            }
        }
    } catch (const std::bad_alloc &) {
        return Failure("Out of memory.");
    }
    return Failure();
}
