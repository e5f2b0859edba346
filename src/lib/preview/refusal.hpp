// What the preview refuses to play or to write, found before anything is rendered or written:
// each check gives the failure in the words the user is shown, or no failure. None of them
// touches a file.
#ifndef VELMORA_PREVIEW_REFUSAL_HPP
#define VELMORA_PREVIEW_REFUSAL_HPP

#include <cstdint>
#include <string>

#include "lib/base/failure.hpp"
#include "lib/zzt/gamepass.hpp"

namespace preview {

// The largest roll drawn: 64 million pixels, 192 MB in memory, about 75 minutes of music.
constexpr std::uint64_t ROLL_PIXEL_LIMIT = 64000000;

// The code of a music object as it is stored (zzt::storedCode): refused when a line holds
// what the preview cannot play as ZZT would, named with its number and its text.
Failure checkCode(const std::string &code);

// Code that does not loop plays once in ZZT, whatever the command line asks: more than one
// pass of it is refused.
Failure checkPasses(int passes, bool loops);

// A pass recorded for the roll whose picture would have more than ROLL_PIXEL_LIMIT pixels.
Failure checkRollSize(const zzt::Pass &pass);

// A pass of this many ticks whose samples a WAV file's sizes cannot give.
Failure checkWavLength(std::uint64_t ticks);

}  // namespace preview

#endif
