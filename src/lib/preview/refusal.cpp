/*
 * Turns yes-or-no answers about code, passes, picture size and sample count into finished
 * messages. The limits of the roll and the WAV file are measured with the layout and the clock
 * arithmetic of the preview itself, so a check and the rendering agree. No check keeps anything
 * for another, so their order is free.
 */
#include "lib/preview/refusal.hpp"

#include "lib/preview/render.hpp"
#include "lib/preview/roll.hpp"
#include "lib/preview/wavfile.hpp"
#include "lib/zzt/objectrun.hpp"
#include "lib/zzt/ooptext.hpp"

namespace preview {

namespace {

// A refused line as the message shows it: long lines cut, so that the message stays readable,
// and NUL bytes visible.
std::string shownLine(const std::string &line) {
    constexpr std::size_t shown = 60;
    // The 60 counts stored bytes, before visibleText rewrites them: a line of 61 loses its last
    // byte and gains the dots.
    if (line.size() <= shown) return zzt::visibleText(line);
    return zzt::visibleText(line.substr(0, shown)) + "...";
}

}  // namespace

Failure checkCode(const std::string &code) {
    zzt::RefusedLine refused;
    // refused is read only after checkMusicCode has returned false.
    if (zzt::checkMusicCode(code, refused)) return Failure();
    return Failure("Line " + std::to_string(refused.number) + " (\"" + shownLine(refused.text) + "\") " +
                   (refused.afterNul ? "holds after a NUL byte, which ends a line for ZZT, " : "is ") + refused.why +
                   ".");
}

Failure checkPasses(int passes, bool loops) {
    if (passes == 1 || loops) return Failure();
    return Failure("--passes " + std::to_string(passes) +
                   " needs code that loops, and this code does not: it ends with #end or its last line. "
                   "velmora-world --loop writes code that loops.");
}

Failure checkRollSize(const zzt::Pass &pass) {
    const RollLayout layout = rollLayout(pass);
    // Multiplied in 64 bits, where two large ints cannot overflow; exactly 64000000 pixels still
    // pass.
    if (std::uint64_t(layout.width) * std::uint64_t(layout.height) <= ROLL_PIXEL_LIMIT) return Failure();
    return Failure("The roll would be too large a picture (" + std::to_string(layout.width) + " x " +
                   std::to_string(layout.height) + " pixels, more than " + std::to_string(ROLL_PIXEL_LIMIT / 1000000) +
                   " million).");
}

// tickSample also sets the sample count of SpeakerRender, so this tests the length that would be
// rendered.
Failure checkWavLength(std::uint64_t ticks) { return checkWavSamples(tickSample(ticks)); }

}  // namespace preview
