/*
 * Puts the music code into a stored board, either by replacing the code of an object that has the
 * wanted name or by adding a stat and its tile. The search by name decides between the two, and
 * the replacing path returns before any tile is looked at. On both paths the refusals come before
 * the first change to the board, so a failure leaves it untouched. The placement is filled in
 * along the way and may be partly set when a new object is refused.
 */
#include "lib/world/placement.hpp"

#include <algorithm>
#include <vector>

#include "lib/world/intoworld.hpp"
#include "lib/world/job.hpp"
#include "lib/world/musicboard.hpp"
#include "lib/zzt/ooptext.hpp"

namespace world {

Failure placeMusic(const Job &job, zzt::StoredBoard &board, std::size_t number, const std::string &code,
                   Placement &placement) {
    const std::string where = "board " + std::to_string(number) + " (\"" + zzt::visibleText(board.name()) + "\")";
    // The same words for the start of a sentence: the small b is swapped for a capital.
    const std::string label = "B" + where.substr(1);
    const std::string named = "@" + job.objectName;
    const std::vector<std::size_t> existing = objectsNamed(board, job.objectName);
    if (!existing.empty()) {
        // A reference into the board, so the new code goes straight into the stored stat.
        zzt::StoredStat &stat = board.stats[existing[0]];
        if (!job.replace) {
            return Failure(label + " already holds an object named " + named + ", at " + std::to_string(stat.x()) + "," +
                           std::to_string(stat.y()) +
                           ". Nothing was written: give --replace to replace its code, or --name NAME for another "
                           "object.");
        }
        // Replacing code that other stats run too would change what they do: other objects of
        // that name, and any other stat (a scroll) bound to the code.
        const std::size_t holder = board.codeHolder(existing[0]);
        std::size_t others = 0;
        for (std::size_t index = 0; index < board.stats.size(); ++index) {
            // Adds 1 for a stat that shares the code but is no object. Objects are left out
            // because the list of names already counts them, so one object and one scroll bound to
            // it make 1 + 1 = 2, which is refused, while an object alone makes 1 and passes.
            others += board.codeHolder(index) == holder && !isObject(board, index);
        }
        const std::size_t objects = existing.size();
        if (objects + others > 1) {
            return Failure(label + " holds " +
                           (others == 0 ? std::to_string(objects) + " objects"
                                        : std::to_string(objects + others) + " stats") +
                           " that run the code of " + named + " (bound with #bind)" +
                           (others == 0   ? ""
                            : objects == 1 ? ", 1 of them an object"
                                           : ", " + std::to_string(objects) + " of them objects") +
                           "; replacing it would change them all. Nothing was written.");
        }
        stat.setCode(code);
        // The place is read back from the stat, as the object stays where it is; a tile given in
        // the job plays no part on this path.
        placement.index = existing[0];
        placement.x = stat.x();
        placement.y = stat.y();
        placement.replaced = true;
        return Failure();
    }

    // The new stat needs a place of its own: with 150 stats it becomes the 151st and fits, with
    // 151 it is refused.
    if (board.stats.size() >= zzt::STAT_LIMIT) {
        return Failure(label + " already holds " + std::to_string(board.stats.size()) +
                       " stats, the player included; ZZT holds at most " + std::to_string(zzt::STAT_LIMIT) +
                       ", so the music object would be 1 too many. Nothing was written: remove an object or a "
                       "creature there, or put the music on another board.");
    }
    if (job.atGiven) {
        placement.x = job.atX;
        placement.y = job.atY;
        if (!freeTile(board, placement.x, placement.y)) {
            const zzt::Tile &tile = board.at(placement.x, placement.y);
            return Failure("The tile at " + std::to_string(placement.x) + "," + std::to_string(placement.y) + " of " +
                           where + " is not empty: it holds element " + std::to_string(tile.element) +
                           (tile.element == zzt::EMPTY ? " and a stat stands on it" : "") +
                           ". Nothing was written: name an empty tile with --at X,Y, or leave --at out.");
        }
    } else {
        placement.chosen = true;
        if (!quietTile(board, placement.x, placement.y)) {
            return Failure(label + " has no empty tile for the music object. Nothing was written: make room for it, "
                                   "or put the music on another board.");
        }
    }
    zzt::Stat object = musicObject(placement.x, placement.y, code);
    // Must be read before the object's tile is set below, or the object would be stored as
    // standing on itself.
    object.under = board.at(placement.x, placement.y);  // the empty tile, its colour as it was
    std::vector<std::uint8_t> record;
    zzt::appendStat(record, object);
    zzt::StoredStat stat;
    // The appended bytes are the 33 of the record and then the code. Only the record is copied,
    // its code length already filled in, because a stored stat keeps its code apart.
    std::copy(record.begin(), record.begin() + zzt::STAT_SIZE, stat.record.begin());
    stat.code = code;
    // Taken before the push, when the old count is the index that the new stat is about to get.
    placement.index = board.stats.size();
    board.stats.push_back(stat);
    board.setTile(placement.x, placement.y, MUSIC_OBJECT_TILE);
    return Failure();
}

}  // namespace world
