// The WAV file the preview writes: 16-bit mono PCM, little-endian throughout.
//
//   offset  size  field
//        0     4  "RIFF"
//        4     4  bytes that follow: 36 + data size
//        8     4  "WAVE"
//       12     4  "fmt "
//       16     4  16, the size of the format record
//       20     2  1, PCM
//       22     2  1 channel
//       24     4  44100 samples per second
//       28     4  88200 bytes per second
//       32     2  2 bytes per sample frame
//       34     2  16 bits per sample
//       36     4  "data"
//       40     4  data size: 2 bytes per sample
//       44        the samples, signed 16-bit
#ifndef VELMORA_PREVIEW_WAVFILE_HPP
#define VELMORA_PREVIEW_WAVFILE_HPP

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "lib/base/failure.hpp"
#include "lib/base/outputfile.hpp"
#include "lib/preview/render.hpp"

namespace preview {

constexpr std::size_t WAV_HEADER_SIZE = 44;

// The most samples whose file sizes the header's 32-bit fields can give.
constexpr std::uint64_t WAV_SAMPLE_LIMIT = (0xFFFFFFFFull - 36) / 2;

// The header of a file of sampleCount samples (at most WAV_SAMPLE_LIMIT).
std::array<std::uint8_t, WAV_HEADER_SIZE> wavHeader(std::uint32_t sampleCount);

// A sound of more than WAV_SAMPLE_LIMIT samples, whose file sizes the header cannot give,
// refused with its message; no failure for any shorter sound.
Failure checkWavSamples(std::uint64_t sampleCount);

// Where the file's bytes go, in order: a file, or standard output. A failed write shows in
// the end, where the bytes went.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    virtual void write(const std::uint8_t *bytes, std::size_t count) = 0;
};

// The bytes go into an output file that appears whole or not at all; its commit() shows a failed
// write.
class FileBytes : public ByteOutput {
public:
    explicit FileBytes(OutputFile &file) : file(file) {}
    void write(const std::uint8_t *bytes, std::size_t count) override { file.write(bytes, count); }

private:
    OutputFile &file;
};

// The bytes go into a stream the caller opened, in binary mode, such as standard output; its
// error flag shows a failed write.
class StreamBytes : public ByteOutput {
public:
    explicit StreamBytes(std::FILE *stream) : stream(stream) {}
    void write(const std::uint8_t *bytes, std::size_t count) override { std::fwrite(bytes, 1, count, stream); }

private:
    std::FILE *stream;
};

// Writes the header, then the samples as they come. The header, with the sizes, goes first,
// so that a reader can play the samples as they arrive.
class WavWriter : public SampleSink {
public:
    WavWriter(ByteOutput &out, std::uint32_t sampleCount);
    void write(const std::int16_t *samples, std::size_t count) override;

private:
    ByteOutput &out;
    std::vector<std::uint8_t> bytes;  // one block, reused
};

}  // namespace preview

#endif
