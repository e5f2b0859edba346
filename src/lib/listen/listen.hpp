// A module as its tracker plays it, one channel alone or every channel, rendered by libxmp's
// player (a MIDI file, which libxmp does not play, as velmora reads its channels: lib/midi's
// square-wave render at the file's tempo) into a WAV file: 16-bit mono PCM at 44100 Hz (lib/preview/wavfile.hpp), the same
// format as velmora-preview's, so that the two are heard and compared alike.
//
// Mono, because a tracker pans its channels hard left or right (a .mod plays channels 1 and 4
// on the left, 2 and 3 on the right): a channel alone in stereo would sound in one ear only.
// libxmp's mono mix puts every channel in the middle, at its own volume, whatever its panning.
//
// The song plays once: to its end, or to where it first goes back to a row it has played
// (a Bxx jump to an earlier position, or the end of the order list, which a tracker plays
// again from the restart position), the point libxmp's scan of the song finds and its
// frame info counts in loop_count. libxmp plays a tick of the song at a time; a tick of a
// .mod lasts 2.5 / BPM seconds, floor(110250 / BPM) samples at 44100 Hz.
#ifndef VELMORA_LISTEN_LISTEN_HPP
#define VELMORA_LISTEN_LISTEN_HPP

#include <cstdint>
#include <memory>

#include "lib/base/failure.hpp"
#include "lib/preview/wavfile.hpp"

namespace listening {

// The channel number that asks for every channel, none muted.
constexpr int EVERY_CHANNEL = 0;

// The sound of one module. It holds libxmp's player and the module while it lives; nothing
// is printed and no file is written but through the output it is given.
class ModuleSound {
public:
    ModuleSound();
    ModuleSound(const ModuleSound &) = delete;
    ModuleSound &operator=(const ModuleSound &) = delete;
    ~ModuleSound();

    // Loads the module at path, in any format libxmp reads, or the MIDI file, and plays it
    // through once without writing anything to find how many samples it lasts: channel alone (1 to the module's
    // channel count) or EVERY_CHANNEL, for at most sampleLimit samples. Failures:
    //   "Could not open file."                        the file cannot be read
    //   "libxmp does not know this file as a module." no format of libxmp's matches it
    //   "libxmp could not load the module; the file may be damaged." (or packed wrongly)
    //   "Specified channel does not exist."           channel above the channel count
    //   the MIDI reader's messages                    a MIDI file that cannot be read
    //   "Out of memory."                              libxmp's player could not start
    //   checkWavSamples's message                     the sound is too long for a WAV file
    Failure open(const char *path, int channel, std::uint64_t sampleLimit);

    // The samples the WAV file holds, once open() has succeeded.
    std::uint64_t sampleCount() const;

    // Plays the song again from its start and writes the WAV file, the header first and then
    // the samples a tick at a time, so that no more than one tick's sound is held: the
    // sampleCount() samples that open() measured. open() must have succeeded. A failed write
    // shows where the bytes went. Fails when libxmp's player cannot start again ("Out of
    // memory.") or plays the song shorter the second time ("libxmp played the module
    // differently the second time."), the file then shorter than its header says.
    Failure writeWav(preview::ByteOutput &out);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace listening

#endif
