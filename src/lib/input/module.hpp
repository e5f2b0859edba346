// Which reader takes a music file: velmora's own .mod reader for the modules it knows, its own
// MIDI reader for Standard MIDI Files, libxmp for every other format libxmp knows; and the song
// each gives.
#ifndef VELMORA_LIB_INPUT_MODULE_HPP
#define VELMORA_LIB_INPUT_MODULE_HPP

#include <string>

#include "lib/base/failure.hpp"
#include "lib/midi/midifile.hpp"
#include "lib/mod/modfile.hpp"
#include "lib/mod/song.hpp"

enum class Reader { Mod, Xmp, Midi };

struct ReaderChoice {
    Reader reader = Reader::Mod;
    std::string format;  // libxmp's name of the format, for Reader::Xmp
};

// A file with a tag of the .mod table at offset 1080 is a .mod; one that starts with "MThd" is
// a MIDI file; one that libxmp takes for a 15-sample Soundtracker module is a .mod; every other
// file that libxmp knows is read through it; a file that none of them knows is read as a .mod,
// whose reader then says what is wrong with it. input is the file at path, open. A pipe has no
// tag that can be read (the seek fails), is not looked at from its start, and libxmp, whose
// test wants the file's size, knows no format of it: it is read as a .mod, whose first seek
// fails.
ReaderChoice chooseReader(const char *path, ModStream &input);

// Whether path is a regular file that starts with "MThd", as a Standard MIDI File does.
bool startsAsMidi(const char *path);

// The MIDI file at path, read whole. Fails with "Could not open file." when it cannot be read,
// "Out of memory." when it does not fit, or as the MIDI reader does.
Failure readMidiSong(const char *path, midi::MidiSong &song);

// The whole song of the music file at path, every channel held, with the rows' sources, the
// title, the instrument names (a MIDI file's channel names instead) and the format: what the
// survey reads. Fails as velmora's reading does.
Failure readWholeSong(const char *path, Song &song);

#endif
