// Modules that libxmp plays, for the tests of hearing a module, and the test's own rendering of
// them: libxmp's player driven here, apart from the listening library.
#ifndef VELMORA_TESTS_LIB_LISTEN_SOUNDS_HPP
#define VELMORA_TESTS_LIB_LISTEN_SOUNDS_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support.hpp"

// Samples of one tick at BPM 125, the tempo a .mod starts at: a tick lasts 2.5 / 125 s = 20 ms,
// 44100 x 10 x 250 / 125 / 1000 = 882 samples (libxmp's tick size, floor(110250 / BPM)).
constexpr std::size_t TICK_SAMPLES = 882;

// A row at the starting speed, 6 ticks: 5292 samples; a pattern of 64 rows: 338688 samples.
constexpr std::size_t ROW_SAMPLES = 6 * TICK_SAMPLES;
constexpr std::size_t PATTERN_SAMPLES = 64 * ROW_SAMPLES;

// One pattern of four channels played once, a looped square-wave sample held by every note:
//   1  c, e, g of the middle octave on rows 0, 16 and 32
//   2  the c an octave below on row 8, and d on row 40
//   3, 4  nothing.
ModDescription twoVoices();

// A long song: positions times pattern 0, whose row 0 sets 31 ticks a row (F1F) at BPM 32
// (F20), floor(110250 / 32) = 3445 samples a tick, 64 x 31 x 3445 = 6834880 samples a pattern
// (2 min 35 s), and plays a c held on channel 3. With rowDelays, EEF on every row plays each 16
// times: 16 times as long.
ModDescription longSong(int positions, bool rowDelays);
constexpr std::uint64_t LONG_PATTERN_SAMPLES = 64 * 31 * 3445;

// The module at path as libxmp plays it at 44100 Hz, 16-bit mono, from xmp_start_player: every
// channel but `alone` (counting from 1) muted, or none when alone is 0; tick after tick until
// the player comes back to a row it played (loop_count rises) or has nothing more to play, at
// most limit samples. Empty when libxmp cannot load the file.
std::vector<std::int16_t> libxmpRendering(const std::string &path, int alone, std::size_t limit = SIZE_MAX);

#endif
