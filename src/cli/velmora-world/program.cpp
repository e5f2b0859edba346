#include "cli/velmora-world/program.hpp"

#include <csignal>
#include <cstdio>
#include <string>

#include "cli/common/ending.hpp"
#include "cli/velmora-world/commandline.hpp"
#include "lib/world/job.hpp"

namespace {

int fail(const Failure &failure) { return reportFailure(failure.message().c_str()); }

// The report is part of the job: when it cannot reach standard output (a full disk), the run
// fails, as velmora's and velmora-preview's do. A file written stays: it is complete.
int reported(const std::string &report) {
    std::fputs(report.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return reportFailure("Could not write to standard output.");
    }
    return EXIT_DONE;
}

// A run that is refused shows its ERROR line alone: the warnings come once the files are
// written, before the report.
int run(const world::Job &job) {
    if (job.task == world::Task::Boards) {
        std::string list;
        if (Failure failure = world::listBoards(job, list)) return fail(failure);
        return reported(list);
    }
    world::Made made;
    if (Failure failure = world::makeFiles(job, made)) return fail(failure);
    if (Failure failure = world::writeFiles(made)) return fail(failure);
    for (const std::string &warning : made.warnings) std::fprintf(stderr, "Warning: %s\n", warning.c_str());
    return reported(made.report);
}

}  // namespace

int worldMain(int argc, char **argv) {
#ifdef SIGPIPE
    // A reader that goes away from the report must not end the run half-way.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    world::Job job;
    switch (parseCommandLine(argc, argv, job)) {
        case CommandLine::Help: std::fputs(usageText().c_str(), stdout); return EXIT_DONE;
        case CommandLine::Malformed: std::fputs(usageText().c_str(), stdout); return EXIT_MISUSED;
        case CommandLine::Run: break;
    }
    return run(job);
}
