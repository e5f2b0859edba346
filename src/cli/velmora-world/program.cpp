#include "cli/velmora-world/program.hpp"

#include <cstdio>
#include <string>

#include "cli/common/ending.hpp"
#include "cli/velmora-world/commandline.hpp"
#include "lib/world/job.hpp"

namespace {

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
        if (Failure failure = world::listBoards(job, list)) return reportFailure(failure);
        return reported(list);
    }
    world::Made made;
    if (Failure failure = world::makeFiles(job, made)) return reportFailure(failure);
    if (Failure failure = world::writeFiles(made)) return reportFailure(failure);
    for (const std::string &warning : made.warnings) std::fprintf(stderr, "Warning: %s\n", warning.c_str());
    return reported(made.report);
}

}  // namespace

int worldMain(int argc, char **argv) {
    ignoreBrokenPipe();
    world::Job job;
    switch (parseCommandLine(argc, argv, job)) {
        case CommandLine::Help: std::fputs(usageText().c_str(), stdout); return EXIT_DONE;
        case CommandLine::Malformed: std::fputs(usageText().c_str(), stdout); return EXIT_MISUSED;
        case CommandLine::Run: break;
    }
    return run(job);
}
