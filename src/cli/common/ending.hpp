// How a program's run ends, shared by the command-line layers of every program.
#ifndef VELMORA_CLI_COMMON_ENDING_HPP
#define VELMORA_CLI_COMMON_ENDING_HPP

#include "lib/base/failure.hpp"

// Exit statuses of every program.
constexpr int EXIT_DONE = 0;     // the job is complete, or the usage text was asked for
constexpr int EXIT_FAILED = 1;   // an "ERROR: " line was printed
constexpr int EXIT_MISUSED = 2;  // a malformed command line: the usage text was printed

// Prints "ERROR: " and the message on standard output (and on standard error when standard
// output cannot be written) and gives EXIT_FAILED, the status the program then ends with.
int reportFailure(const char *message);
int reportFailure(const Failure &failure);

// What a program's command line asks for: the job, the usage text, or the usage text because
// the line is malformed.
enum class CommandLine { Run, Help, Malformed };

// A reader of standard output that goes away must show up as a failed write, reported at the
// end, instead of ending the run half-way without a word.
void ignoreBrokenPipe();

// Makes standard output carry bytes as they are, for a program that writes a file there. On
// Windows it starts as a text stream, which would put a CR before every 0x0A byte. False when
// it cannot be changed.
bool binaryStandardOutput();

#endif
