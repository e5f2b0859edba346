// In-process benchmarks of the module reader and of the conversion, on the modules of
// tools/compositions.cpp. Every case runs on a valid module; a failure to read it ends the
// benchmark with an exception.
//
// The reader prints its progress lines on standard output, so standard output goes to
// /dev/null and the results are printed on standard error (--benchmark_out=FILE writes them
// to a file as well).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "compositions.hpp"
#include "lib/convert/playwriter.hpp"
#include "lib/convert/slotstream.hpp"
#include "lib/mod/modfile.hpp"

namespace {

enum class Module { Largest, Typical };

// The module files, written once in a directory of this process's own and removed at exit.
class ModuleFiles {
public:
    ModuleFiles() {
        std::random_device seed;
        directory_ = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(seed()));
        std::filesystem::create_directory(directory_);
        largest_ = (directory_ / "largest.mod").string();
        typical_ = (directory_ / "typical.mod").string();
        writeFile(largest_, buildModule(largestModule()));
        writeFile(typical_, buildModule(typicalModule()));
    }
    ~ModuleFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    ModuleFiles(const ModuleFiles &) = delete;
    ModuleFiles &operator=(const ModuleFiles &) = delete;

    const std::string &path(Module module) const { return module == Module::Largest ? largest_ : typical_; }

private:
    std::filesystem::path directory_;
    std::string largest_, typical_;
};

const ModuleFiles &files() {
    static const ModuleFiles written;
    return written;
}

// The stream is as large as its buffer; one for all cases, as the program has one.
ModStream stream;

// The reading stage of the program: header, then the patterns of the chosen channels.
void readModule(const std::string &path, std::int8_t channel1, std::int8_t channel2, Song &song) {
    if (!openModStream(stream, path.c_str())) throw std::runtime_error("cannot open " + path);
    Mod mod{};
    Failure failure = readModInfo(stream, mod);
    if (!failure) failure = readModPatterns(stream, mod, channel1, channel2, song);
    closeModStream(stream);
    if (failure) throw std::runtime_error(path + ": " + failure.message());
}

void readCase(benchmark::State &state, Module module, int channel1, int channel2) {
    const std::string &path = files().path(module);
    for (auto _ : state) {
        Song song;
        readModule(path, static_cast<std::int8_t>(channel1), static_cast<std::int8_t>(channel2), song);
        benchmark::DoNotOptimize(song.patterns[0].notes[0]);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The conversion stage of the program, as velmora runs it, writing to /dev/null. The patterns
// are read once; each iteration starts from a copy of the song as read, since a two-channel
// conversion changes its patterns, and from a fresh writer, in the state of a run's start.
void convertCase(benchmark::State &state, Module module, int channel1, int channel2, SpeedMode speed) {
    Song asRead;
    readModule(files().path(module), static_cast<std::int8_t>(channel1), static_cast<std::int8_t>(channel2), asRead);
    Song song = asRead;
    std::FILE *null = std::fopen("/dev/null", "w");
    if (null == nullptr) throw std::runtime_error("cannot open /dev/null");

    std::uint32_t bytes = 0;
    for (auto _ : state) {
        for (std::size_t pattern = 0; pattern < song.patterns.size(); ++pattern) {
            song.patterns[pattern].notes = asRead.patterns[pattern].notes;
        }
        PlayWriter writer(null);
        convertSong(song, speed, writer);
        bytes = writer.bytesWritten();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    state.counters["code_bytes"] = bytes;

    std::fclose(null);
}

}  // namespace

BENCHMARK_CAPTURE(readCase, largest_two_channels, Module::Largest, 1, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readCase, largest_one_channel, Module::Largest, 1, -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(readCase, typical_two_channels, Module::Typical, 1, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(convertCase, largest_two_channels_slow, Module::Largest, 1, 2, SPEED_SLOW)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(convertCase, largest_one_channel, Module::Largest, 1, -1, SPEED_NORMAL)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(convertCase, typical_two_channels, Module::Typical, 1, 2, SPEED_NORMAL)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(convertCase, typical_one_channel, Module::Typical, 1, -1, SPEED_NORMAL)
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    files();
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
