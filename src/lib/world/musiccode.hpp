// The code a job puts into a world: read from its file, refused where ZZT would play a #play
// line only in part, compacted and looped as the job asks, and the warnings about its lines.
#ifndef VELMORA_WORLD_MUSICCODE_HPP
#define VELMORA_WORLD_MUSICCODE_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "lib/base/failure.hpp"

namespace world {

struct Job;

struct MusicCode {
    std::vector<std::string> lines;  // as the object gets them, after --compact and --loop
    std::string code;                // the lines as an object stores them (a CR after each)
    std::string given;               // the code as read, as stored
    std::string report;              // what --compact and --loop did: lines, each with its end
};

// Reads job.input ("-": standard input) and makes the code of job.compact and job.loop.
Failure readMusicCode(const Job &job, MusicCode &music);

// The advice that ends the refusal of a board of size bytes, too large: how many bytes
// --compact would take off and that the board then fits. Empty when --compact is given
// already, takes nothing off, refuses the code or leaves the board too large.
std::string compactAdvice(const Job &job, const MusicCode &music, std::size_t size);

// Lines that ZZT keeps but the author should know about: the first long line and the first
// line of text, in the order of their lines. Text is found as ZZT reads the code, also where it
// follows a NUL byte or a move on its line.
std::vector<std::string> lineWarnings(const MusicCode &music);

}  // namespace world

#endif
