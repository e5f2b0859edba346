// The code added to a board of an existing world: the world read and checked, the board
// picked, the object placed, the world's new bytes with the warnings and the report.
#ifndef VELMORA_WORLD_ADDMUSIC_HPP
#define VELMORA_WORLD_ADDMUSIC_HPP

#include <string>
#include <vector>

#include "lib/base/failure.hpp"
#include "lib/zzt/storedworld.hpp"

namespace world {

struct Job;
struct Made;
struct MusicCode;

// Whether the two paths name one file: another spelling of its path, another case of it on
// Windows, a hard link. A path where no file stands, and "-", are no file that a run reads.
bool sameFile(const std::string &path, const std::string &input);

// The name under which the world that the output replaces is kept: NAME.BAK beside it, the
// extension in the case of the world's own.
std::string backupPath(const std::string &path);

// Reads the world at path into bytes and world, refusing one that cannot be read, is damaged
// or is a saved game.
Failure readWorld(const std::string &path, std::vector<std::uint8_t> &bytes, zzt::StoredWorld &world);

// An Into job's world with the music added, its warnings, its report and the backup it keeps
// when the output names the world itself.
Failure addToWorld(const Job &job, const MusicCode &music, Made &made);

}  // namespace world

#endif
