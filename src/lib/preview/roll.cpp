#include "lib/preview/roll.hpp"

#include <algorithm>

#include "lib/picture/font.hpp"
#include "lib/preview/summary.hpp"
#include "lib/zzt/playcode.hpp"

namespace preview {

namespace {

const picture::Color PAPER{255, 255, 255};
const picture::Color SHARP_LANE{238, 238, 238};
const picture::Color OCTAVE_LINE{170, 170, 170};
const picture::Color LABEL{80, 80, 80};
const picture::Color INK{0, 0, 0};
const picture::Color NOTE{40, 80, 200};
const picture::Color DROPPED{220, 30, 30};
const picture::Color GAP{255, 222, 150};
const picture::Color DRUM_HIT{20, 120, 50};
const picture::Color DRUM_REST{150, 210, 160};

constexpr int HEADING_LINE = 14;  // pixels from one line of the heading to the next
constexpr int ROW_PADDING = 6;    // pixels above the lanes of a row and below its axis
constexpr int DRUM_SPACING = 3;   // pixels between the lowest note lane and the drum lane
constexpr int AXIS_HEIGHT = 16;   // the axis line, its marks and the labels of the seconds
constexpr int RIGHT_MARGIN = 12;

bool isDrum(std::uint8_t code) { return code >= zzt::FIRST_DRUM_CODE; }
bool sounds(std::uint8_t code) { return !isDrum(code) && zzt::noteFrequency(code) != 0; }
int noteOf(std::uint8_t code) { return (code >> 4) * 12 + (code & 0x0F); }

// The lines of the heading: the pass's figures, then the legend, drawn after it.
std::string headingText(const zzt::Pass &pass, int startValue) {
    const zzt::Summary &s = pass.summary;
    return "Game speed " + std::to_string(s.speed) + ", start value " + std::to_string(startValue) + ": " +
           clockTime(s.ticks) + " (" + std::to_string(s.ticks) + " ticks), " + std::to_string(s.linesPlayed) +
           " #play lines played, " + std::to_string(s.linesDropped) + " dropped, " + std::to_string(s.gaps) +
           " gaps (" + clockTime(s.gapTicks) + ")";
}

struct LegendItem {
    picture::Color color;
    const char *text;
};
const LegendItem LEGEND[] = {
    {NOTE, "note played"},
    {DRUM_HIT, "drum"},
    {DROPPED, "note of a dropped line, where it would have played"},
    {GAP, "silent gap"},
};
constexpr int LEGEND_SWATCH = 12;  // the coloured square's side, and the space after the text

std::uint64_t lastTick(const zzt::Pass &pass) {
    std::uint64_t last = pass.summary.ticks;
    for (const zzt::QueuedEvent &event : pass.dropped) last = std::max(last, event.tick + event.ticks);
    return last;
}

// Draws a span of ticks as a bar from top, height pixels, row by row: the last pixel column
// of the span is left out, so that events back to back stay apart.
void drawSpan(picture::Image &image, const RollLayout &layout, std::uint64_t from, std::uint64_t ticks, int top,
              int height, picture::Color color, bool keepLast = false) {
    std::uint64_t tick = from;
    const std::uint64_t end = from + ticks;
    while (tick < end) {
        const int row = RollLayout::rowOf(tick);
        const std::uint64_t rowEnd = std::uint64_t(row + 1) * ROLL_TICKS_PER_ROW;
        const std::uint64_t pieceEnd = std::min(end, rowEnd);
        const int left = RollLayout::tickLeft(tick);
        int width = int(pieceEnd - tick) * ROLL_TICK_WIDTH;
        if (pieceEnd == end && !keepLast) width -= 1;
        image.fillRect(left, top + row * layout.rowHeight, width, height, color);
        tick = pieceEnd;
    }
}

// Ticks from tick 0 to the start of a second: seconds * 1193182 / 65536, rounded up.
std::uint64_t secondTick(std::uint64_t seconds) {
    return (seconds * zzt::PIT_CLOCK + zzt::TICK_CLOCKS - 1) / zzt::TICK_CLOCKS;
}

}  // namespace

std::string noteName(int note) {
    static const char *const NAMES[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return NAMES[note % 12] + std::to_string(note / 12);
}

int RollLayout::laneTop(int note) const { return headingHeight + ROW_PADDING + (highest - note) * ROLL_LANE_HEIGHT; }
int RollLayout::drumLaneTop() const { return laneTop(lowest) + ROLL_LANE_HEIGHT + DRUM_SPACING; }
int RollLayout::tickLeft(std::uint64_t tick) {
    return ROLL_MARGIN + int(tick % ROLL_TICKS_PER_ROW) * ROLL_TICK_WIDTH;
}
int RollLayout::rowOf(std::uint64_t tick) { return int(tick / ROLL_TICKS_PER_ROW); }

RollLayout rollLayout(const zzt::Pass &pass) {
    RollLayout layout;
    bool any = false;
    auto take = [&](const zzt::QueuedEvent &event) {
        if (!sounds(event.code)) return;
        const int note = noteOf(event.code);
        layout.lowest = any ? std::min(layout.lowest, note) : note;
        layout.highest = any ? std::max(layout.highest, note) : note;
        any = true;
    };
    for (const zzt::QueuedEvent &event : pass.played) take(event);
    for (const zzt::QueuedEvent &event : pass.dropped) take(event);
    if (!any) {
        // Nothing but drums and rests: the octave of a fresh #play line, for scale.
        layout.lowest = 3 * 12;
        layout.highest = 3 * 12 + 11;
    }
    // The pass ends on its first tick of silence: ticks 0 to last - 1 hold what it played, and
    // a row is ROLL_TICKS_PER_ROW of them.
    const std::uint64_t last = lastTick(pass);
    layout.rows = std::max(1, int((last + ROLL_TICKS_PER_ROW - 1) / ROLL_TICKS_PER_ROW));
    layout.headingHeight = 2 * ROW_PADDING + 2 * HEADING_LINE;
    const int lanes = layout.highest - layout.lowest + 1;
    layout.rowHeight = ROW_PADDING + lanes * ROLL_LANE_HEIGHT + DRUM_SPACING + ROLL_LANE_HEIGHT + AXIS_HEIGHT + ROW_PADDING;
    layout.width = ROLL_MARGIN + ROLL_TICKS_PER_ROW * ROLL_TICK_WIDTH + RIGHT_MARGIN;
    layout.height = layout.headingHeight + layout.rows * layout.rowHeight;
    return layout;
}

picture::Image drawRoll(const zzt::Pass &pass, int startValue) {
    const RollLayout layout = rollLayout(pass);
    picture::Image image(layout.width, layout.height, PAPER);

    image.text(ROLL_MARGIN, ROW_PADDING, headingText(pass, startValue), INK);
    int legendLeft = ROLL_MARGIN;
    const int legendTop = ROW_PADDING + HEADING_LINE;
    for (const LegendItem &item : LEGEND) {
        image.fillRect(legendLeft, legendTop - 2, LEGEND_SWATCH, LEGEND_SWATCH, item.color);
        image.text(legendLeft + LEGEND_SWATCH + 4, legendTop, item.text, LABEL);
        legendLeft += LEGEND_SWATCH + 4 + picture::textWidth(item.text) + LEGEND_SWATCH;
    }

    const std::uint64_t last = lastTick(pass);
    for (int row = 0; row < layout.rows; ++row) {
        const int offset = row * layout.rowHeight;
        const std::uint64_t rowStart = std::uint64_t(row) * ROLL_TICKS_PER_ROW;
        const std::uint64_t rowTicks = std::min<std::uint64_t>(last + 1 - rowStart, ROLL_TICKS_PER_ROW);
        const int right = ROLL_MARGIN + int(rowTicks) * ROLL_TICK_WIDTH;
        for (int note = layout.highest; note >= layout.lowest; --note) {
            const int top = layout.laneTop(note) + offset;
            const bool sharp = noteName(note).size() == 3;
            if (sharp) image.fillRect(ROLL_MARGIN, top, right - ROLL_MARGIN, ROLL_LANE_HEIGHT, SHARP_LANE);
            // A line under every C: the octaves at a glance.
            if (note % 12 == 0) image.line(ROLL_MARGIN, top + ROLL_LANE_HEIGHT - 1, right - 1, top + ROLL_LANE_HEIGHT - 1, OCTAVE_LINE);
            image.text(4, top + 1, noteName(note), LABEL);
        }
        const int drumTop = layout.drumLaneTop() + offset;
        image.fillRect(ROLL_MARGIN, drumTop, right - ROLL_MARGIN, ROLL_LANE_HEIGHT, SHARP_LANE);
        image.text(4, drumTop + 1, "drums", LABEL);

        // The time axis, a mark every second and the time every five.
        const int axis = drumTop + ROLL_LANE_HEIGHT + 2;
        image.line(ROLL_MARGIN, axis, right - 1, axis, INK);
        for (std::uint64_t second = rowStart * zzt::TICK_CLOCKS / zzt::PIT_CLOCK;; ++second) {
            const std::uint64_t tick = secondTick(second);
            if (tick < rowStart) continue;
            if (tick >= rowStart + rowTicks) break;
            const int x = RollLayout::tickLeft(tick);
            const bool labelled = second % 5 == 0;
            image.line(x, axis, x, axis + (labelled ? 4 : 2), INK);
            if (labelled) {
                const std::string time = std::to_string(second / 60) + ":" + (second % 60 < 10 ? "0" : "") +
                                         std::to_string(second % 60);
                image.text(x - picture::textWidth(time) / 2, axis + 6, time, LABEL);
            }
        }
    }

    const int lanesTop = layout.laneTop(layout.highest);
    const int lanesHeight = layout.drumLaneTop() + ROLL_LANE_HEIGHT - lanesTop;
    for (const zzt::Gap &gap : pass.gaps) drawSpan(image, layout, gap.from, gap.to - gap.from, lanesTop, lanesHeight, GAP, true);

    for (const zzt::QueuedEvent &event : pass.played) {
        if (isDrum(event.code)) {
            drawSpan(image, layout, event.tick, event.ticks, layout.drumLaneTop() + 1, ROLL_LANE_HEIGHT - 2, DRUM_REST);
            drawSpan(image, layout, event.tick, 1, layout.drumLaneTop() + 1, ROLL_LANE_HEIGHT - 2, DRUM_HIT, event.ticks > 1);
        } else if (sounds(event.code)) {
            drawSpan(image, layout, event.tick, event.ticks, layout.laneTop(noteOf(event.code)) + 1, ROLL_LANE_HEIGHT - 2, NOTE);
        }
    }
    // Over the notes played, thinner, so that both show where they meet.
    for (const zzt::QueuedEvent &event : pass.dropped) {
        const int top = isDrum(event.code) ? layout.drumLaneTop() : sounds(event.code) ? layout.laneTop(noteOf(event.code)) : -1;
        if (top >= 0) drawSpan(image, layout, event.tick, event.ticks, top + 3, ROLL_LANE_HEIGHT - 6, DROPPED);
    }
    return image;
}

}  // namespace preview
