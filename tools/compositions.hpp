// Modules the project makes itself: the demo tune and the inputs of the benchmarks.
#ifndef VELMORA_COMPOSITIONS_HPP
#define VELMORA_COMPOSITIONS_HPP

#include "midibuilder.hpp"
#include "modbuilder.hpp"
#include "xmbuilder.hpp"

// The demo shipped as examples/demo.mod: a short tune for two melodic channels, lead and bass,
// with held notes and rests, in three patterns played in the order 0, 1, 0, 2.
ModDescription demoModule();

// The same tune as an XM, shipped as examples/demo.xm: two channels, the notes two octaves up in
// XM's numbering (the same pitches), each cell as the .mod has it (the note struck, the
// instrument named again while it goes on, a volume-zero effect for a silence), so that libxmp
// reads the same events from both files. The instruments "lead" and "bass" play the same looped
// square wave at the .mod's volumes.
XmDescription demoXm();

// The largest module the format allows: tag "32CH", 32 channels, 128 patterns played in the
// order 0 to 127, song length 128, no sample data (1084 + 128 * 64 * 32 * 4 = 1,049,660
// bytes). Every channel plays a seeded pseudo-random melody of notes, held notes and silences
// on one of four sounding samples, so that converting any channel is real work. The same file
// every time.
ModDescription largestModule();

// The largest module's tune as an XM, input of the benchmark of the formats libxmp reads: 32
// channels, 128 patterns of 64 rows played in the order 0 to 127, packed as FastTracker II
// saves them; the same cells as largestModule() (each note two octaves up in XM's numbering, as
// in demoXm()) and one instrument for each of its four samples, with the sample's length as 8-bit
// points of the square wave, its volume and its loop. The same file every time.
XmDescription largestXm();

// A module of ordinary size: "M.K.", 4 channels (lead, counter-melody, bass, a percussive
// part) on five sounding samples, 32 patterns arranged into a song of 48 positions with
// repeated sections, sample data included. The same file every time.
ModDescription typicalModule();

// The tune shipped as examples/tune.mid, a Standard MIDI File of format 1 at 96 ticks a quarter
// note: a conductor track (the name "velmora tune", 4/4 time, 132 quarter notes a minute), a
// melody of eight bars on MIDI channel 1 (Flute) and, in a track of its own written under
// running status, chords over a bass note on MIDI channel 2 (Electric Piano 1), struck on
// every half bar.
MidiDescription tuneMidi();

#endif
