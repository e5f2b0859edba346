/*
 * Builds a WAV header for a sample count known in advance and streams the samples after it, byte
 * by byte in little-endian order whatever the machine's own. The writer sends the header on
 * construction and cannot correct it later, so the samples written must add up to that count. The
 * length check belongs before both, as neither repeats it.
 */
#include "lib/preview/wavfile.hpp"

#include <string>

namespace preview {

namespace {

void put16(std::uint8_t *at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// The low half goes first: 44100, 0xAC44, becomes 44 AC 00 00.
void put32(std::uint8_t *at, std::uint32_t value) {
    put16(at, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

void putTag(std::uint8_t *at, const char *tag) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(tag[i]);
}

constexpr std::uint16_t BYTES_PER_SAMPLE = 2;

}  // namespace

std::array<std::uint8_t, WAV_HEADER_SIZE> wavHeader(std::uint32_t sampleCount) {
    std::array<std::uint8_t, WAV_HEADER_SIZE> header{};
    std::uint8_t *at = header.data();
    // At WAV_SAMPLE_LIMIT this is 4294967258, and adding 36 still fits 32 bits.
    const std::uint32_t dataSize = sampleCount * BYTES_PER_SAMPLE;
    putTag(at, "RIFF");
    put32(at + 4, 36 + dataSize);
    putTag(at + 8, "WAVE");
    putTag(at + 12, "fmt ");
    put32(at + 16, 16);
    put16(at + 20, 1);
    put16(at + 22, 1);
    put32(at + 24, SAMPLE_RATE);
    put32(at + 28, SAMPLE_RATE * BYTES_PER_SAMPLE);
    put16(at + 32, BYTES_PER_SAMPLE);
    put16(at + 34, 16);
    putTag(at + 36, "data");
    put32(at + 40, dataSize);
    return header;
}

Failure checkWavSamples(std::uint64_t sampleCount) {
    if (sampleCount <= WAV_SAMPLE_LIMIT) return Failure();
    // Whole minutes, rounded down: 811, shown as 13 h 31 min.
    const std::uint64_t minutes = WAV_SAMPLE_LIMIT / SAMPLE_RATE / 60;
    return Failure("The sound is longer than a WAV file can hold (" + std::to_string(minutes / 60) + " h " +
                   std::to_string(minutes % 60) + " min).");
}

WavWriter::WavWriter(ByteOutput &out, std::uint32_t sampleCount) : out(out) {
    const std::array<std::uint8_t, WAV_HEADER_SIZE> header = wavHeader(sampleCount);
    out.write(header.data(), header.size());
}

void WavWriter::write(const std::int16_t *samples, std::size_t count) {
    // The buffer only grows, so after a smaller block its tail is stale and the write below must
    // pass count, not the buffer's size.
    if (bytes.size() < count * BYTES_PER_SAMPLE) bytes.resize(count * BYTES_PER_SAMPLE);
    for (std::size_t i = 0; i < count; ++i) put16(&bytes[BYTES_PER_SAMPLE * i], static_cast<std::uint16_t>(samples[i]));
    out.write(bytes.data(), count * BYTES_PER_SAMPLE);
}

}  // namespace preview
