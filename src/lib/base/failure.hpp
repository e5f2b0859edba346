// What the libraries return when a job cannot be done: the failure as a value, in the words the
// user is shown. Only a program's command-line layer prints it (as "ERROR: " and the message)
// and chooses the exit status.
#ifndef VELMORA_LIB_BASE_FAILURE_HPP
#define VELMORA_LIB_BASE_FAILURE_HPP

#include <string>
#include <utility>

class [[nodiscard]] Failure {
public:
    // Nothing went wrong.
    Failure() = default;
    // What went wrong, a sentence without a line end; never empty.
    explicit Failure(std::string message) : text(std::move(message)) {}

    // True when something went wrong: `if (Failure failure = step()) return failure;`.
    explicit operator bool() const { return !text.empty(); }
    const std::string &message() const { return text; }

private:
    std::string text;
};

#endif
