/*
 * Works out figures for each channel of a song and prints them as a table. surveySong copies what
 * belongs to the whole song, then has surveyChannel walk the order list once for each held
 * channel, counting notes row by row. The same channel is then converted alone, and the resulting
 * code is read back for its play time, so size and time describe real output and not an estimate.
 * surveyTable needs only the finished SongSurvey, not the song. Inside, a channel goes by its
 * index among the held channels; the number shown to the user comes from heldChannels.
 */
#include "lib/survey/survey.hpp"

#include <algorithm>
#include <cstdio>

#include "lib/convert/playwriter.hpp"
#include "lib/convert/slotstream.hpp"
#include "lib/zzt/boardfile.hpp"
#include "lib/zzt/gameclock.hpp"
#include "lib/zzt/objectrun.hpp"
#include "lib/zzt/ooptext.hpp"
#include "lib/zzt/playcode.hpp"

namespace survey {

namespace {

// The rest and every code below it start no note, so one comparison picks out the pitches.
bool isPitch(NoteCode code) { return code > NOTE_REST; }

// The samples a row names; the few a channel plays most tell what it is, and a row stays
// readable.
constexpr std::size_t SAMPLES_SHOWN = 4;

// What the #play lines of the code add up to, read the way ZZT reads them. code is velmora's
// text, its lines ending as on this system.
std::uint64_t playTicks(const std::string &text) {
    // The statement reader works on code in ZZT's stored form, so the text is split at this
    // system's line ends and joined again first.
    const std::string code = zzt::storedCode(zzt::splitLines(text));
    std::uint64_t ticks = 0;
    for (std::size_t position = 0; position < code.size();) {
        const zzt::Statement statement = zzt::readStatement(code, position);
        if (statement.kind == zzt::Statement::Play) {
            const zzt::PlayEvents events = zzt::translatePlay(code.substr(statement.textStart, statement.textLength));
            // The bytes come in pairs, note code then duration, so the durations stand at the odd
            // indices: 1, 3 and 5 for three events.
            for (int at = 1; at < events.length; at += 2) ticks += zzt::eventTicks(events.bytes[at]);
        }
        // Each statement counts once, in the order of the text; no jump is followed.
        position = statement.next;
    }
    return ticks;
}

// The code `velmora -c N` writes for the held channel of song, into code; its size as velmora
// counts it.
std::uint32_t convertChannel(const Song &song, std::size_t held, std::string &code) {
    // A song holding this one channel: the order list and the channel count stay as they are,
    // while each pattern is cut down to the channel's own rows. Its notes then start at index 0 of
    // every pattern, which matches the single entry in heldChannels. The rows' sources are not
    // copied.
    Song one;
    one.channels = song.channels;
    one.heldChannels = {song.heldChannels[held]};
    one.positions = song.positions;
    one.patterns.resize(song.patterns.size());
    for (std::size_t number = 0; number < song.patterns.size(); ++number) {
        const Pattern &pattern = song.patterns[number];
        one.patterns[number].rows = pattern.rows;
        const NoteCode *rows = pattern.channel(held);
        // A channel's codes lie together in a pattern, so a pattern of 64 rows gives exactly 64
        // codes from this pointer on.
        one.patterns[number].notes.assign(rows, rows + pattern.rows);
    }
    PlayWriter writer(code);
    convertSong(one, SPEED_NORMAL, writer);
    return writer.bytesWritten();
}

ChannelSurvey surveyChannel(const Song &song, std::size_t held) {
    ChannelSurvey survey;
    survey.channel = song.heldChannels[held];
    int uses[256] = {};
    // Going by order position counts a pattern as often as it is played: with positions 0, 1, 0
    // and 4 and 2 notes in the two patterns, the channel has 10 notes.
    for (const std::uint8_t number : song.positions) {
        const Pattern &pattern = song.patterns[number];
        const NoteCode *codes = pattern.channel(held);
        // Sources are stored channel after channel like the notes: with 64 rows, those of held
        // index 2 start at 128.
        const RowSource *sources = pattern.sources.data() + held * static_cast<std::size_t>(pattern.rows);
        for (int row = 0; row < pattern.rows; ++row) {
            const NoteCode code = codes[row];
            // Both vectors grow before the test below, so they keep one entry for every row, notes
            // or not, and the same index means the same row in each.
            survey.notesPlayed.push_back(code);
            survey.movedPlayed.push_back(false);
            if (!isPitch(code)) continue;
            ++survey.notes;
            // Pitch codes start at 1, so 0 can stand for "no note yet". The highest needs no such
            // test, as any pitch is above 0.
            if (survey.lowest == 0 || code < survey.lowest) survey.lowest = code;
            if (code > survey.highest) survey.highest = code;
            const RowSource &source = sources[row];
            // A negative reach is a note from below velmora's octaves, a positive one from above.
            // The code itself is the pitch as played, so lowest and highest never show the
            // original one.
            if (source.reach < 0) ++survey.tooLow;
            if (source.reach > 0) ++survey.tooHigh;
            survey.movedPlayed.back() = source.reach != 0;
            // A note sounds only with an instrument the module has.
            ++uses[source.instrument];
        }
    }
    for (int sample = 1; sample < 256; ++sample) {
        if (uses[sample] != 0) survey.samples.push_back({sample, uses[sample]});
    }
    // The list was built in order of number, and a stable sort keeps that order among equals:
    // samples 1, 2 and 3 with 5, 9 and 5 notes come out as 2, 1, 3.
    std::stable_sort(survey.samples.begin(), survey.samples.end(),
                     [](const SampleUse &a, const SampleUse &b) { return a.notes > b.notes; });

    // Without channel names both fields stay empty. Where there are names, channelInstruments is
    // read at the same index and must be as long.
    if (held < song.channelNames.size()) {
        survey.name = shownText(song.channelNames[held].data(), song.channelNames[held].size());
        survey.instrument = song.channelInstruments[held];
    }
    std::string code;
    survey.codeBytes = convertChannel(song, held, code);
    survey.codeTicks = playTicks(code);
    return survey;
}

// Text wider than its column is returned whole, which shifts the line but loses no digits. The
// early return also keeps the unsigned subtraction from wrapping round.
std::string padded(const std::string &text, std::size_t width, bool right) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

}  // namespace

std::string shownText(const char *bytes, std::size_t size) {
    // The zero byte is looked for first, so that spaces standing before it count as trailing ones.
    std::size_t length = 0;
    while (length < size && bytes[length] != '\0') ++length;
    while (length > 0 && bytes[length - 1] == ' ') --length;
    std::string shown;
    for (std::size_t i = 0; i < length; ++i) {
        // A plain char can be negative; without the cast, byte E9 would fail the range test
        // correctly but print as FFFFFFE9.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '"') {
            shown += static_cast<char>(byte);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        }
    }
    return shown;
}

// Code 60 gives 59 % 12 = 11, the b, and 59 / 12 + 1 = 5: "b5". The code must be at least 1, since
// 0 would index before the table; surveyTable prints "-" for a channel without notes instead of
// calling this.
std::string noteName(int code) {
    return std::string(NOTE_CODES[(code - 1) % 12]) + std::to_string((code - 1) / 12 + 1);
}

SongSurvey surveySong(const Song &song) {
    SongSurvey survey;
    survey.title = shownText(song.title.data(), song.title.size());
    survey.format = shownText(song.format.data(), song.format.size());
    survey.channels = song.channels;
    survey.songLength = static_cast<int>(song.positions.size());
    survey.namedChannels = !song.channelNames.empty();
    survey.patterns = static_cast<int>(song.patterns.size());
    for (const std::string &name : song.instrumentNames) survey.sampleNames.push_back(shownText(name.data(), name.size()));
    for (const std::uint8_t number : song.positions) {
        survey.positionPatterns.push_back(number);
        survey.positionRows.push_back(song.patterns[number].rows);
    }
    for (std::size_t held = 0; held < song.heldChannels.size(); ++held) {
        survey.channelSurveys.push_back(surveyChannel(song, held));
    }
    return survey;
}

int songRows(const SongSurvey &song) {
    int rows = 0;
    for (const int positionRows : song.positionRows) rows += positionRows;
    return rows;
}

std::string surveyTable(const SongSurvey &song) {
    const int rows = songRows(song);
    std::string text = "Title: \"" + song.title + "\"\n";
    if (!song.format.empty()) text += "Format: " + song.format + "\n";
    text += std::to_string(song.channels) + " channels; the song plays " + std::to_string(song.songLength) +
            (song.songLength == 1 ? " position" : " positions") + " of " + std::to_string(song.patterns) +
            (song.patterns == 1 ? " pattern" : " patterns") + ", " + std::to_string(rows) + " rows\n\n";
    text += "channel  notes  rows  lowest  highest  too high  too low  code bytes  play time  ";
    // Names take precedence over the format, since a line shows either names or samples, never
    // both.
    text += song.namedChannels    ? "track and program\n"
            : song.format.empty() ? "samples, most used first\n"
                                  : "instruments, most used first\n";
    bool overBoard = false;
    for (const ChannelSurvey &channel : song.channelSurveys) {
        // Adding half the divisor rounds to the nearest: 1 note in 8 rows is (200 + 8) / 16 = 13,
        // for 12.5. A song without rows would divide by zero, hence the test.
        const int share = rows == 0 ? 0 : (200 * channel.notes + rows) / (2 * rows);  // rounded percent
        const bool over = channel.codeBytes > zzt::BOARD_LIMIT;
        overBoard = overBoard || over;
        std::string line = padded(std::to_string(channel.channel), 7, true);
        line += "  " + padded(std::to_string(channel.notes), 5, true);
        line += "  " + padded(std::to_string(share) + "%", 4, true);
        line += "  " + padded(channel.notes == 0 ? "-" : noteName(channel.lowest), 6, false);
        line += "  " + padded(channel.notes == 0 ? "-" : noteName(channel.highest), 7, false);
        line += "  " + padded(std::to_string(channel.tooHigh), 8, true);
        line += "  " + padded(std::to_string(channel.tooLow), 7, true);
        // The space in place of the star keeps the digits of all lines in one column.
        line += "  " + padded(std::to_string(channel.codeBytes) + (over ? "*" : " "), 10, true);
        line += "  " + padded(zzt::clockTime(channel.codeTicks), 9, true);
        line += "  ";
        if (song.namedChannels) {
            text += line + "\"" + channel.name + "\" " + channel.instrument + "\n";
            continue;
        }
        if (channel.samples.empty()) line += "-";
        const std::size_t shown = std::min(channel.samples.size(), SAMPLES_SHOWN);
        for (std::size_t i = 0; i < shown; ++i) {
            const SampleUse &use = channel.samples[i];
            if (i != 0) line += ", ";
            const auto number = static_cast<std::size_t>(use.sample);
            // A number past the end of the name list is still shown, with an empty name between
            // the quotes.
            const std::string name = number < song.sampleNames.size() ? song.sampleNames[number] : std::string();
            line += std::to_string(use.sample) + " \"" + name + "\" (" + std::to_string(use.notes) + ")";
        }
        // With six samples, four are named and this adds "and 2 more".
        if (channel.samples.size() > shown) line += ", and " + std::to_string(channel.samples.size() - shown) + " more";
        text += line + "\n";
    }
    if (overBoard) text += "* more than the " + std::to_string(zzt::BOARD_LIMIT) + " bytes a ZZT board holds\n";
    return text;
}

}  // namespace survey
