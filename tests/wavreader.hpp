// A reader of the WAV files the preview writes, for the tests, from the format's own layout:
// a RIFF file of type WAVE with a 16-byte "fmt " chunk (PCM, 1 channel, 44100 Hz, 16 bits)
// and one "data" chunk of little-endian signed 16-bit samples, the "fmt " chunk first.
#ifndef VELMORA_TESTS_WAVREADER_HPP
#define VELMORA_TESTS_WAVREADER_HPP

#include <cstdint>
#include <string>
#include <vector>

struct WavContents {
    std::string problem;  // empty when the file is a well-formed 16-bit mono 44100 Hz WAV
    std::vector<std::int16_t> samples;
};

inline WavContents readWav(const std::string &file) {
    WavContents wav;
    auto u16 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(file[at])) | std::uint32_t(std::uint8_t(file[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (file.size() < 44) {
        wav.problem = "shorter than a header";
        return wav;
    }
    if (file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) wav.problem = "not RIFF WAVE";
    else if (u32(4) != file.size() - 8) wav.problem = "RIFF size is not the file's size less 8";
    else if (file.compare(12, 4, "fmt ") != 0 || u32(16) != 16) wav.problem = "no 16-byte fmt chunk first";
    else if (u16(20) != 1) wav.problem = "not PCM";
    else if (u16(22) != 1) wav.problem = "not mono";
    else if (u32(24) != 44100) wav.problem = "not 44100 Hz";
    else if (u32(28) != 88200 || u16(32) != 2) wav.problem = "byte rate or block size wrong for 16-bit mono";
    else if (u16(34) != 16) wav.problem = "not 16 bits";
    else if (file.compare(36, 4, "data") != 0) wav.problem = "no data chunk after fmt";
    else if (u32(40) != file.size() - 44) wav.problem = "data size is not the rest of the file";
    if (!wav.problem.empty()) return wav;
    for (std::size_t at = 44; at + 1 < file.size(); at += 2) wav.samples.push_back(static_cast<std::int16_t>(u16(at)));
    return wav;
}

#endif
