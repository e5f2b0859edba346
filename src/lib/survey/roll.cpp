/*
 * Draws a surveyed song as a piano roll, cutting its rows into systems stacked down the picture,
 * each with a time axis and one lane per channel. The layout is summed first, because the image
 * needs its full size before anything is drawn; the drawing then walks systems, channels and rows,
 * using the same lane heights again. A table of where positions start serves both the dividing
 * lines and the ends of held notes.
 */
#include "lib/survey/roll.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lib/picture/font.hpp"
#include "lib/zzt/playcode.hpp"

namespace survey {

namespace {

constexpr int SEMITONES = 12;
constexpr int LABEL_EVERY_SECONDS = 10;
constexpr int LEGEND_SWATCH = 8;

bool isPitch(NoteCode code) { return code > NOTE_REST; }

// The octaves of velmora's scale, 0 to 4, that a lane covers.
int lowestOctave(const ChannelSurvey &channel) { return (channel.lowest - 1) / SEMITONES; }
// Pitch codes count from 1, hence the subtraction: codes 1 to 12 are octave 0, and 13 begins
// octave 1.
int highestOctave(const ChannelSurvey &channel) { return (channel.highest - 1) / SEMITONES; }

// A lane covers whole octaves: notes from 14 to 30 lie in octaves 1 and 2, so at 2 pixels a
// semitone it is 48 pixels high. A channel without notes has no range to use and gets a fixed
// height.
int laneHeight(const ChannelSurvey &channel, int pixels) {
    if (channel.notes == 0) return EMPTY_LANE;
    return (highestOctave(channel) - lowestOctave(channel) + 1) * SEMITONES * pixels;
}

// The first row at or after a time: a row lasts 2 ticks of 65536 / 1193182 s at normal speed.
long long firstRowAt(long long seconds) {
    const long long clocksPerRow = 2LL * zzt::TICK_CLOCKS;
    // Rounds up: 10 seconds is 91.03 rows, so its mark stands at row 92.
    return (seconds * zzt::PIT_CLOCK + clocksPerRow - 1) / clocksPerRow;
}

// Minutes are not carried into hours: 4500 seconds gives "75:00".
std::string minutes(long long seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

int semitone(int channels) { return channels > 8 ? 1 : 2; }

picture::Image drawRoll(const SongSurvey &song) {
    const int pixels = semitone(song.channels);
    const int rows = songRows(song);
    // Where each position starts, and, after the last, where the song ends.
    std::vector<int> starts(1, 0);
    // Positions of 64 and 32 rows give 0, 64, 96. The extra entry lets starts[position + 1] serve
    // as the end of any position, the last included.
    for (const int positionRows : song.positionRows) starts.push_back(starts.back() + positionRows);
    // Even a song without rows gets one system.
    const int systems = std::max(1, (rows + ROWS_PER_SYSTEM - 1) / ROWS_PER_SYSTEM);
    int lanes = 0;
    for (const ChannelSurvey &channel : song.channelSurveys) lanes += laneHeight(channel, pixels);
    // The drawing below steps by LANE_GAP after each survey, so song.channels must equal the
    // number of channelSurveys for the heights to agree.
    lanes += LANE_GAP * (song.channels - 1);
    const int systemHeight = TOP_OF_SYSTEM + lanes + SYSTEM_GAP;
    const int width = std::max(MIN_WIDTH, LEFT_MARGIN + ROW_WIDTH * std::min(rows, ROWS_PER_SYSTEM) + RIGHT_MARGIN);
    picture::Image image(width, TITLE_HEIGHT + systems * systemHeight, BACKGROUND);

    image.text(LEFT_MARGIN, 4, "velmora-survey: " + song.title, INK);
    int legend = LEFT_MARGIN;
    // The first entry spells out its type so that the second, in bare braces, can take it.
    for (const auto &[color, label] : {std::pair<picture::Color, std::string>{NOTE, "a note as velmora plays it"},
                                       {MOVED_NOTE, "a note velmora moves into its five octaves"}}) {
        image.fillRect(legend, 16, LEGEND_SWATCH, LEGEND_SWATCH - 1, color);
        image.text(legend + LEGEND_SWATCH + 4, 16, label, INK);
        legend += LEGEND_SWATCH + 4 + picture::textWidth(label) + 16;
    }

    for (int system = 0; system < systems; ++system) {
        const int first = system * ROWS_PER_SYSTEM;
        const int count = std::min(ROWS_PER_SYSTEM, rows - first);
        const int top = TITLE_HEIGHT + system * systemHeight;
        const auto x = [first](int row) { return LEFT_MARGIN + ROW_WIDTH * (row - first); };

        // The time axis, in seconds of the song at normal speed.
        for (long long seconds = 0;; seconds += LABEL_EVERY_SECONDS) {
            const long long row = firstRowAt(seconds);
            // Rows rise with the seconds, so this ends the otherwise endless loop; marks of
            // earlier systems are passed over.
            if (row >= first + count) break;
            if (row < first) continue;
            const int at = x(static_cast<int>(row));
            image.text(at, top, minutes(seconds), INK);
            image.line(at, top + picture::TEXT_HEIGHT + 1, at, top + TOP_OF_SYSTEM - 2, INK);
        }

        int laneTop = top + TOP_OF_SYSTEM;
        for (const ChannelSurvey &channel : song.channelSurveys) {
            const int height = laneHeight(channel, pixels);
            // Later drawing covers earlier: the lane's ground, then position lines, octave lines
            // and last the notes.
            image.fillRect(LEFT_MARGIN, laneTop, ROW_WIDTH * count, height, LANE);
            image.text(2, laneTop + (height - picture::TEXT_HEIGHT) / 2, std::to_string(channel.channel), INK);
            for (std::size_t position = 0; position + 1 < starts.size(); ++position) {
                const int row = starts[position];
                if (row < first || row >= first + count) continue;
                image.line(x(row), laneTop, x(row), laneTop + height - 1, PATTERN_LINE);
            }
            if (channel.notes != 0) {
                const int topCode = (highestOctave(channel) + 1) * SEMITONES;  // the b of the top octave
                // Higher codes lie higher: with octave 2 on top, topCode is 36, so code 36 is at
                // laneTop and its c, 25, is 11 semitones below.
                const auto y = [&](int code) { return laneTop + (topCode - code) * pixels; };
                for (int octave = lowestOctave(channel); octave <= highestOctave(channel); ++octave) {
                    const int c = octave * SEMITONES + 1;
                    const int under = y(c) + pixels - 1;
                    image.line(LEFT_MARGIN, under, x(first + count) - 1, under, OCTAVE_LINE);
                    const std::string name = noteName(c);
                    image.text(LEFT_MARGIN - 3 - picture::textWidth(name), under - picture::TEXT_HEIGHT + 2, name, INK);
                }
                // Restarts for each lane and moves only forward, stepping over positions of no
                // rows. The rows must not exceed the sum of positionRows, or the search would run
                // past the last start.
                std::size_t position = 0;
                for (int row = first; row < first + count; ++row) {
                    while (starts[position + 1] <= row) ++position;
                    const NoteCode code = channel.notesPlayed[static_cast<std::size_t>(row)];
                    if (!isPitch(code)) continue;
                    // The note goes on over the rows that hold it, up to the end of its position.
                    const int positionEnd = starts[position + 1];
                    int end = row + 1;
                    while (end < positionEnd && channel.notesPlayed[static_cast<std::size_t>(end)] == NOTE_HOLD) ++end;
                    // The row where a note starts decides the colour of its whole bar.
                    const bool moved = channel.movedPlayed[static_cast<std::size_t>(row)];
                    // One pixel short, so that a note struck again right after stays a separate
                    // bar.
                    image.fillRect(x(row), y(code), ROW_WIDTH * (end - row) - 1, pixels, moved ? MOVED_NOTE : NOTE);
                }
            }
            laneTop += height + LANE_GAP;
        }
    }
    return image;
}

}  // namespace survey
