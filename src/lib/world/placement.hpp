// The music object put on a board of an existing world: into the object of its name, or as a
// new object on a free tile.
#ifndef VELMORA_WORLD_PLACEMENT_HPP
#define VELMORA_WORLD_PLACEMENT_HPP

#include <cstddef>
#include <string>

#include "lib/base/failure.hpp"
#include "lib/zzt/storedworld.hpp"

namespace world {

struct Job;

// Where the music object went on the board.
struct Placement {
    std::size_t index = 0;  // the object's stat
    int x = 0;
    int y = 0;
    bool chosen = false;    // the tile was chosen, not given
    bool replaced = false;  // an object of that name had its code replaced
};

// Puts code (as stored, named already) on board number of the world: with job.replace into the
// object of job.objectName, else into a new object at job's tile or on the quietest free tile.
// Refused, with the board left as it was: an object of that name already there (without
// replace) or one whose code other stats run too, a board full of stats, a tile given that is
// not free, no free tile at all.
Failure placeMusic(const Job &job, zzt::StoredBoard &board, std::size_t number, const std::string &code,
                   Placement &placement);

}  // namespace world

#endif
