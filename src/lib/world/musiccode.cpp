/*
 * Turns the text of a code file into the code an object stores, and words the refusals, report
 * lines and warnings that go with it. readMusicCode fills a MusicCode first: it checks the #play
 * lines, then compacts, then loops, each optional step working on what the one before left.
 * compactAdvice and lineWarnings only read that MusicCode afterwards. A step that refuses returns
 * a Failure at once, so the steps after it do not run.
 */
#include "lib/world/musiccode.hpp"

#include "lib/base/inputfile.hpp"
#include "lib/world/compactcode.hpp"
#include "lib/world/job.hpp"
#include "lib/world/musicloop.hpp"
#include "lib/zzt/boardfile.hpp"
#include "lib/zzt/oopreader.hpp"
#include "lib/zzt/ooptext.hpp"
#include "lib/zzt/playcode.hpp"

namespace world {

namespace {

// Refuses code that ZZT cannot run as written: a #play, however ZZT reaches it, that it would
// play only in part.
Failure unreadablePlay(const std::string &code) {
    zzt::CutPlay cut;
    if (!zzt::firstCutPlay(code, cut)) return Failure();
    std::string message = "Line " + std::to_string(cut.line);
    switch (cut.fit) {
        // Neither of these fits is a cut, so they refuse nothing; only the two cases below reach
        // the shared ending of the message.
        case zzt::PlayLineFit::NotPlay:
        case zzt::PlayLineFit::Whole: return Failure();
        case zzt::PlayLineFit::TooLong:
            message += " is a #play line of " + std::to_string(cut.textLength) +
                       " characters after the command word; ZZT reads only " + std::to_string(zzt::PLAY_TEXT_LIMIT) +
                       " of them.";
            break;
        case zzt::PlayLineFit::TooManyEvents:
            message += " is a #play line of more than " + std::to_string(zzt::PLAY_EVENT_LIMIT) +
                       " notes, rests and drums; ZZT keeps the first " + std::to_string(zzt::PLAY_EVENT_LIMIT) +
                       " and the code of the next without its duration, which puts the line queued after it out of "
                       "step.";
            break;
    }
    return Failure(message + " Nothing was written: split the line into shorter #play lines.");
}

// The code rewritten into fewer bytes, with the line that says how many in report.
Failure compacted(std::string &code, bool loop, std::string &report) {
    CompactedCode compacted = compactCode(code, loop);
    if (!compacted.made) return Failure(compacted.refusal + " Nothing was written.");
    const std::size_t before = code.size();
    const std::size_t after = compacted.code.size();
    // The percentage is a whole number rounded down: 1000 bytes cut to 640 reports 36 % fewer,
    // 1000 cut to 995 reports 0 %. The division is reached only when after is smaller than before,
    // so before is never 0 there.
    report += after < before ? "Compact: the code takes " + std::to_string(after) + " bytes instead of " +
                                   std::to_string(before) + ", " + std::to_string((before - after) * 100 / before) +
                                   " % fewer, and plays the same.\n"
                             : "Compact: nothing smaller plays the same; the code is kept as it was.\n";
    code.swap(compacted.code);
    return Failure();
}

// The code made to loop, with the line that says how in report.
Failure looped(std::string &code, std::string &report) {
    LoopedCode looped = loopCode(code);
    if (!looped.made) return Failure(looped.refusal + " Nothing was written.");
    // With cycle 3, sound ending at tick 32 and the object's last turn at tick 0, loopCode makes a
    // pass of 36 ticks, which reads here as 6 more idle moves and a rest of 4 ticks. The rest is
    // left out when the sound already ends on a fitting turn.
    report += "Loop: each pass lasts " + std::to_string(looped.passTicks) + " ticks at game speed 4; #restart follows " +
              std::to_string(looped.idles) + (looped.idles == 1 ? " more idle move" : " more idle moves");
    if (looped.restTicks > 0) {
        report += ", and a rest of " + std::to_string(looped.restTicks) + (looped.restTicks == 1 ? " tick" : " ticks") +
                  " ends each pass so that the next one starts on a turn of the object";
    }
    report += ".\n";
    code.swap(looped.code);
    return Failure();
}

// The bytes that --compact would take off the code, with --loop if it is given; 0 when it is
// given already, takes nothing off or refuses the code.
std::size_t compactSaving(const Job &job, const MusicCode &music) {
    if (job.compact) return 0;
    // Starts from the code as read, because music.code may already carry the loop's #restart, and
    // loopCode refuses code that has one.
    const CompactedCode compacted = compactCode(music.given, job.loop);
    if (!compacted.made) return 0;
    std::string after = compacted.code;
    // music.code includes the lines the loop added, so the compacted code must be looped too
    // before the two sizes can be compared.
    if (job.loop) {
        const LoopedCode looped = loopCode(after);
        if (!looped.made) return 0;
        after = looped.code;
    }
    // The sizes are unsigned: without this test a larger result would wrap round to a huge saving.
    return after.size() < music.code.size() ? music.code.size() - after.size() : 0;
}

}  // namespace

Failure readMusicCode(const Job &job, MusicCode &music) {
    std::string text;
    if (readWholeFile(job.input, text) != WholeFile::Read) {
        return Failure(job.input == "-" ? std::string("Could not read standard input.")
                                        : "Could not read the code file " + job.input + ".");
    }
    music.lines = zzt::splitLines(text);
    music.code = zzt::storedCode(music.lines);
    // Checked before compacting or looping moves any line, so the line number in the refusal fits
    // the code the user gave.
    if (Failure failure = unreadablePlay(music.code)) return failure;
    // Copied before either step changes the code; compactSaving repeats the steps from this copy.
    music.given = music.code;
    // Each step's code is read back as lines, as the object will get them.
    if (job.compact) {
        if (Failure failure = compacted(music.code, job.loop, music.report)) return failure;
        music.lines = zzt::splitLines(music.code);
        music.code = zzt::storedCode(music.lines);
    }
    // Looping comes after compacting because loopCode times its rest and idle moves for exactly
    // the code it is handed. compactSaving keeps the same order.
    if (job.loop) {
        if (Failure failure = looped(music.code, music.report)) return failure;
        music.lines = zzt::splitLines(music.code);
        music.code = zzt::storedCode(music.lines);
    }
    return Failure();
}

std::string compactAdvice(const Job &job, const MusicCode &music, std::size_t size) {
    const std::size_t saving = compactSaving(job, music);
    // size must be that of a board that already holds music.code; the saving is at most the length
    // of that code, so the subtraction cannot wrap. A board 300 bytes over the limit gets the
    // advice only if at least 300 bytes can be saved.
    if (saving == 0 || size - saving > zzt::BOARD_LIMIT) return "";
    return " With --compact the code takes " + std::to_string(saving) + " bytes fewer and the board " +
           std::to_string(size - saving) + ": it fits.";
}

std::vector<std::string> lineWarnings(const MusicCode &music) {
    const std::vector<std::string> &lines = music.lines;
    const std::string &code = music.code;
    std::size_t longLine = 0;  // 0: none
    std::string longWarning;
    // The search stops at the first long line, as longLine is then no longer 0. A line of exactly
    // EDITOR_LINE_WIDTH characters does not count as long.
    for (std::size_t number = 1; number <= lines.size() && longLine == 0; ++number) {
        const std::string &line = lines[number - 1];
        if (line.size() <= zzt::EDITOR_LINE_WIDTH) continue;
        longLine = number;
        longWarning = "line " + std::to_string(number) + " is " + std::to_string(line.size()) +
                      " characters long (the first such line). It is kept whole, but ZZT's editor shows only " +
                      std::to_string(zzt::EDITOR_LINE_WIDTH) + " characters of a line and cuts lines longer than " +
                      std::to_string(zzt::EDITOR_LINE_LIMIT) + " when the object is opened.";
    }
    std::size_t textLine = 0;
    std::string textWarning;
    // Goes through statements rather than lines, since one line can hold several and text may come
    // after another statement.
    for (const zzt::PlacedStatement &placed : zzt::codeStatements(code)) {
        if (placed.statement.kind != zzt::LineKind::Text) continue;
        textLine = std::size_t(placed.line);
        const std::string number = std::to_string(placed.line);
        const std::string line = "\"" + zzt::visibleText(zzt::codeLine(code, placed.lineStart)) + "\"";
        // Text that starts where its line starts may be screen output saved by mistake, hence the
        // hint about -o; text further along gets the cause that put it there instead.
        if (placed.statement.start == placed.lineStart) {
            textWarning = "line " + number + " is text that ZZT shows as a message: " + line +
                          " (the first such line). If this is velmora's screen output, write the code alone with "
                          "velmora ... -o FILE.";
        } else {
            textWarning = "line " + number + " holds text that ZZT shows as a message after " +
                          (zzt::afterNul(code, placed) ? "a NUL byte, which ends a line for ZZT: " : "a move: ") +
                          line + " (the first such line).";
        }
        break;
    }
    std::vector<std::string> warnings;
    const bool textFirst = textLine != 0 && (longLine == 0 || textLine < longLine);
    if (textFirst) warnings.push_back(textWarning);
    if (longLine != 0) warnings.push_back(longWarning);
    if (textLine != 0 && !textFirst) warnings.push_back(textWarning);
    return warnings;
}

}  // namespace world
