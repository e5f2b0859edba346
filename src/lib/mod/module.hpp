// Which reader takes a module file: velmora's own .mod reader for the files it knows, libxmp for
// every other format libxmp knows.
#ifndef VELMORA_LIB_MOD_MODULE_HPP
#define VELMORA_LIB_MOD_MODULE_HPP

#include <string>

#include "lib/base/failure.hpp"
#include "lib/mod/modfile.hpp"
#include "lib/mod/song.hpp"

struct ReaderChoice {
    bool xmp = false;    // read through libxmp, else through velmora's .mod reader
    std::string format;  // libxmp's name of the format, with xmp
};

// A file with a tag of the .mod table at offset 1080 is a .mod, and so is one that libxmp takes
// for a 15-sample Soundtracker module; every other file that libxmp knows is read through it;
// a file that neither knows is read as a .mod, whose reader then says what is wrong with it.
// input is the file at path, open; only a regular file is shown to libxmp, which would read a
// pipe away.
ReaderChoice chooseReader(const char *path, ModStream &input);

// The whole song of the module at path, every channel held, with the rows' sources, the title,
// the instrument names and the format: what the survey reads. Fails as velmora's reading does.
Failure readWholeSong(const char *path, Song &song);

#endif
