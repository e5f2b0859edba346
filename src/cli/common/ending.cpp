#include "cli/common/ending.hpp"

#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int reportFailure(const char *message) {
    std::printf("ERROR: %s\n", message);
    // Standard output may be the thing that fails (a full disk, a reader gone); the message
    // must reach the user somewhere.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) std::fprintf(stderr, "ERROR: %s\n", message);
    return EXIT_FAILED;
}

int reportFailure(const Failure &failure) { return reportFailure(failure.message().c_str()); }

void ignoreBrokenPipe() {
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

bool binaryStandardOutput() {
#ifdef _WIN32
    return _setmode(_fileno(stdout), _O_BINARY) != -1;
#else
    return true;
#endif
}
