#include "cli/common/ending.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

FailureCleanup failureCleanup = nullptr;

}  // namespace

int reportFailure(const char *message) {
    std::printf("ERROR: %s\n", message);
    // Standard output may be the thing that fails (a full disk, a reader gone); the message
    // must reach the user somewhere.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) std::fprintf(stderr, "ERROR: %s\n", message);
    return EXIT_FAILED;
}

void setFailureCleanup(FailureCleanup cleanup) { failureCleanup = cleanup; }

void error(const char *message) {
    reportFailure(message);
    if (failureCleanup != nullptr) failureCleanup();
    std::exit(EXIT_FAILED);
}
