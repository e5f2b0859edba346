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

bool isPitch(NoteCode code) { return code > NOTE_REST; }

// The samples a row names; the few a channel plays most tell what it is, and a row stays
// readable.
constexpr std::size_t SAMPLES_SHOWN = 4;

// What the #play lines of the code add up to, read the way ZZT reads them. code is velmora's
// text, its lines ending as on this system.
std::uint64_t playTicks(const std::string &text) {
    const std::string code = zzt::storedCode(zzt::splitLines(text));
    std::uint64_t ticks = 0;
    for (std::size_t position = 0; position < code.size();) {
        const zzt::Statement statement = zzt::readStatement(code, position);
        if (statement.kind == zzt::Statement::Play) {
            const zzt::PlayEvents events = zzt::translatePlay(code.substr(statement.textStart, statement.textLength));
            for (int at = 1; at < events.length; at += 2) ticks += zzt::eventTicks(events.bytes[at]);
        }
        position = statement.next;
    }
    return ticks;
}

// The code `velmora -c channel` writes for the song, into code; its size as velmora counts it.
std::uint32_t convertChannel(const Mod &mod, const ModCells &cells, int channel, std::string &code) {
    Song song;
    song.channels = mod.channels;
    song.heldChannels = {channel};
    song.positions.assign(mod.order, mod.order + mod.songLength);
    song.patterns.resize(mod.patternCount);
    const auto channels = static_cast<std::size_t>(mod.channels);
    for (std::size_t pattern = 0; pattern < mod.patternCount; ++pattern) {
        Pattern &rows = song.patterns[pattern];
        rows.rows = ROWS_PER_PATTERN;
        for (std::size_t row = 0; row < ROWS_PER_PATTERN; ++row) {
            rows.notes.push_back(
                cells.codes[(pattern * ROWS_PER_PATTERN + row) * channels + static_cast<std::size_t>(channel - 1)]);
        }
    }
    PlayWriter writer(code);
    convertSong(song, SPEED_NORMAL, writer);
    return writer.bytesWritten();
}

ChannelSurvey surveyChannel(const Mod &mod, const ModCells &cells, int channel) {
    ChannelSurvey survey;
    survey.channel = channel;
    int uses[MAX_SAMPLES + 1] = {};
    const auto channels = static_cast<std::size_t>(mod.channels);
    for (int position = 0; position < mod.songLength; ++position) {
        const std::size_t pattern = mod.order[position];
        for (std::size_t row = 0; row < ROWS_PER_PATTERN; ++row) {
            const std::size_t cell = (pattern * ROWS_PER_PATTERN + row) * channels + static_cast<std::size_t>(channel - 1);
            const NoteCode code = cells.codes[cell];
            survey.notesPlayed.push_back(code);
            survey.movedPlayed.push_back(false);
            if (!isPitch(code)) continue;
            ++survey.notes;
            if (survey.lowest == 0 || code < survey.lowest) survey.lowest = code;
            if (code > survey.highest) survey.highest = code;
            const std::uint8_t *stored = &cells.stored[cell * CELL_SIZE];
            const std::uint16_t period = cellPeriod(stored);
            if (period > TOO_LOW_ABOVE) ++survey.tooLow;
            if (period <= TOO_HIGH_FROM) ++survey.tooHigh;
            if (period > TOO_LOW_ABOVE || period <= TOO_HIGH_FROM) survey.movedPlayed.back() = true;
            // A note sounds only with a sample the module has, 1 to 31.
            ++uses[cellSample(stored)];
        }
    }
    for (int sample = 1; sample <= MAX_SAMPLES; ++sample) {
        if (uses[sample] != 0) survey.samples.push_back({sample, uses[sample]});
    }
    std::stable_sort(survey.samples.begin(), survey.samples.end(),
                     [](const SampleUse &a, const SampleUse &b) { return a.notes > b.notes; });

    std::string code;
    survey.codeBytes = convertChannel(mod, cells, channel, code);
    survey.codeTicks = playTicks(code);
    return survey;
}

std::string padded(const std::string &text, std::size_t width, bool right) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

}  // namespace

std::string shownText(const char *bytes, std::size_t size) {
    std::size_t length = 0;
    while (length < size && bytes[length] != '\0') ++length;
    while (length > 0 && bytes[length - 1] == ' ') --length;
    std::string shown;
    for (std::size_t i = 0; i < length; ++i) {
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

std::string noteName(int code) {
    return std::string(NOTE_CODES[(code - 1) % 12]) + std::to_string((code - 1) / 12 + 1);
}

SongSurvey surveySong(const Mod &mod, const Song &names, const ModCells &cells) {
    SongSurvey song;
    song.title = shownText(names.title.data(), names.title.size());
    song.channels = mod.channels;
    song.songLength = mod.songLength;
    song.patterns = mod.patternCount;
    for (const std::string &name : names.instrumentNames) song.sampleNames.push_back(shownText(name.data(), name.size()));
    for (int position = 0; position < mod.songLength; ++position) song.positionPatterns.push_back(mod.order[position]);
    for (int channel = 1; channel <= mod.channels; ++channel) song.channelSurveys.push_back(surveyChannel(mod, cells, channel));
    return song;
}

std::string surveyTable(const SongSurvey &song) {
    const int rows = song.songLength * ROWS_PER_PATTERN;
    std::string text = "Title: \"" + song.title + "\"\n";
    text += std::to_string(song.channels) + " channels; the song plays " + std::to_string(song.songLength) +
            (song.songLength == 1 ? " position" : " positions") + " of " + std::to_string(song.patterns) +
            (song.patterns == 1 ? " pattern" : " patterns") + ", " + std::to_string(rows) + " rows\n\n";
    text += "channel  notes  rows  lowest  highest  too high  too low  code bytes  play time  samples, most used first\n";
    bool overBoard = false;
    for (const ChannelSurvey &channel : song.channelSurveys) {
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
        line += "  " + padded(std::to_string(channel.codeBytes) + (over ? "*" : " "), 10, true);
        line += "  " + padded(zzt::clockTime(channel.codeTicks), 9, true);
        line += "  ";
        if (channel.samples.empty()) line += "-";
        const std::size_t shown = std::min(channel.samples.size(), SAMPLES_SHOWN);
        for (std::size_t i = 0; i < shown; ++i) {
            const SampleUse &use = channel.samples[i];
            if (i != 0) line += ", ";
            line += std::to_string(use.sample) + " \"" + song.sampleNames[static_cast<std::size_t>(use.sample)] +
                    "\" (" + std::to_string(use.notes) + ")";
        }
        if (channel.samples.size() > shown) line += ", and " + std::to_string(channel.samples.size() - shown) + " more";
        text += line + "\n";
    }
    if (overBoard) text += "* more than the " + std::to_string(zzt::BOARD_LIMIT) + " bytes a ZZT board holds\n";
    return text;
}

}  // namespace survey
