// Modules of every other tracker (XM, S3M, IT and the rest, and modules inside archives), read
// by libxmp and taken into the song model by the rule of a .mod cell: the instrument stands
// for the sample number and the note for the period.
#ifndef VELMORA_LIB_MOD_XMPFILE_HPP
#define VELMORA_LIB_MOD_XMPFILE_HPP

#include <cstdint>
#include <string>

#include "lib/base/failure.hpp"
#include "lib/mod/song.hpp"

struct xmp_module;
struct xmp_event;

// The name libxmp gives the format of the file at path ("Fast Tracker II", "Impulse Tracker"),
// after unpacking the archive it may come in; empty when libxmp knows no format of it.
std::string xmpFormat(const char *path);

// The name libxmp gives the 15-sample modules of the first Soundtrackers, which velmora's own
// reader reads.
constexpr const char *XMP_SOUNDTRACKER = "Soundtracker";

// The failure of a file that libxmp takes for a module of format, but cannot load.
Failure damagedModule(const std::string &format);

// A module that libxmp has loaded, with all it holds; released when it goes.
class XmpModule {
public:
    XmpModule() = default;
    XmpModule(const XmpModule &) = delete;
    XmpModule &operator=(const XmpModule &) = delete;
    ~XmpModule();

    // Loads the file at path, which libxmp has taken for a module of format. A file it cannot
    // load fails with a message that names the format.
    Failure load(const char *path, const std::string &format);

    // The module as libxmp keeps it; only after a load that succeeded.
    const xmp_module &module() const;
    int channels() const;

private:
    char *context_ = nullptr;  // libxmp's xmp_context, a handle of its own
};

// What velmora makes of one event of a pattern: its note code, and what the survey shows of it.
struct XmpCell {
    NoteCode code;
    RowSource source;
};
XmpCell xmpCell(const xmp_module &module, const xmp_event &event);

// Fills song with the module's song: its positions in order up to an end marker (255 where it
// names no pattern), another order entry that names no pattern passed over; every pattern that
// a position plays, with its own rows (one of more than MAX_PATTERN_ROWS becomes several,
// played in a row); of each, the rows of channel1 (1 to
// channels) and channel2 (another channel, or -1 for none), or of every channel when channel1
// is 0. With sources, the rows' sources too, and the song's title, instrument names and format.
// Fails when the song needs more than MAX_SONG_POSITIONS positions or MAX_SONG_PATTERNS
// patterns, or memory runs out; song is then of no use.
Failure readXmpSong(const XmpModule &module, std::int8_t channel1, std::int8_t channel2, bool sources, Song &song);
// The same from the module as libxmp keeps it.
Failure readXmpSong(const xmp_module &module, std::int8_t channel1, std::int8_t channel2, bool sources, Song &song);

#endif
