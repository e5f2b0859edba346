// timeruns RUNS WARMUP COMMAND [ARGS...] [-- COMMAND [ARGS...]]...
// Runs the commands in turn, one run of each per round, so that they share the machine's
// state (caches, frequency, other load) alike; standard input, output and error are /dev/null.
// After WARMUP rounds that are not counted, RUNS rounds are timed, from starting the process to
// its end. Prints, for each command, the median, the first and third quartile and the fastest
// run, and the ratio of its median to the median of the first command. Exit status 1 if a
// command fails or does not start.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Command = std::vector<char *>;  // argv, ending in a null pointer

// One run: seconds from spawning the process to its end, or a negative value on a failure.
double timeRun(const Command &command, const posix_spawn_file_actions_t &nullIo) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, command[0], &nullIo, nullptr, command.data(), environ) != 0) return -1;
    int status;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(end - start).count();
}

// The value at fraction q of the sorted times, interpolating between neighbours.
double quantile(const std::vector<double> &sorted, double q) {
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    if (below + 1 >= sorted.size()) return sorted.back();
    const double part = at - static_cast<double>(below);
    return sorted[below] * (1 - part) + sorted[below + 1] * part;
}

std::string shown(const Command &command) {
    std::string text;
    for (char *word : command) {
        if (word == nullptr) break;
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: timeruns RUNS WARMUP COMMAND [ARGS...] [-- COMMAND [ARGS...]]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int warmup = std::atoi(argv[2]);
    if (runs < 1 || warmup < 0) {
        std::fprintf(stderr, "timeruns: RUNS must be at least 1, WARMUP at least 0\n");
        return 2;
    }
    std::vector<Command> commands(1);
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[i]);
        }
    }
    for (Command &command : commands) {
        if (command.empty()) {
            std::fprintf(stderr, "timeruns: an empty command\n");
            return 2;
        }
        command.push_back(nullptr);
    }

    posix_spawn_file_actions_t nullIo;
    posix_spawn_file_actions_init(&nullIo);
    posix_spawn_file_actions_addopen(&nullIo, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&nullIo, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&nullIo, 2, "/dev/null", O_WRONLY, 0);

    std::vector<std::vector<double>> times(commands.size());
    for (int round = 0; round < warmup + runs; ++round) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const double seconds = timeRun(commands[c], nullIo);
            if (seconds < 0) {
                std::fprintf(stderr, "timeruns: '%s' failed\n", shown(commands[c]).c_str());
                return 1;
            }
            if (round >= warmup) times[c].push_back(seconds);
        }
    }
    posix_spawn_file_actions_destroy(&nullIo);

    std::printf("%d runs each, interleaved, after %d rounds of warm-up; times in ms\n", runs, warmup);
    std::printf("%9s %9s %9s %9s %7s  %s\n", "median", "q1", "q3", "fastest", "ratio", "command");
    double firstMedian = 0;
    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::vector<double> &sorted = times[c];
        std::sort(sorted.begin(), sorted.end());
        const double median = quantile(sorted, 0.5);
        if (c == 0) firstMedian = median;
        std::printf("%9.3f %9.3f %9.3f %9.3f %7.2f  %s\n", median * 1e3, quantile(sorted, 0.25) * 1e3,
                    quantile(sorted, 0.75) * 1e3, sorted.front() * 1e3, median / firstMedian,
                    shown(commands[c]).c_str());
    }
    return 0;
}
