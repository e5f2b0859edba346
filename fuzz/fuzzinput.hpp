// The layout of one fuzz input, shared by the harness that reads it and the seed generator
// that writes it.
//
//   byte 0          control: the low four bits give the number of chosen words (0 to 15);
//                   with FREE_FIRST_ARGUMENT set, argument 1 is a chosen word too, else it is
//                   the path of the module file; with OUTPUT_TO_FULL_DEVICE set, standard
//                   output is /dev/full instead of /dev/null, so that every write to it fails
//   next bytes      one per chosen word: an index into ARGUMENT_WORDS, taken modulo its size
//   the rest        the bytes of the module file
//
// An input too short for its control byte simply chooses fewer words and has an empty module.
#ifndef VELMORA_FUZZ_FUZZINPUT_HPP
#define VELMORA_FUZZ_FUZZINPUT_HPP

#include <cstddef>
#include <iterator>

constexpr unsigned char WORD_COUNT_MASK = 0x0F;
constexpr unsigned char FREE_FIRST_ARGUMENT = 0x80;
constexpr unsigned char OUTPUT_TO_FULL_DEVICE = 0x40;

// Words that begin with '@' stand for paths the harness makes for each run, in a directory of
// the process's own that is also the working directory:
//   @module           the module file, as an absolute path
//   @module-relative  the module file, by its name in the working directory
//   @output           a file in that directory that does not exist yet, as an absolute path
//   @directory        that directory itself
//   @pipe             /dev/fd/N, the read end of a pipe that holds the module bytes and whose
//                     writer has gone: a module that cannot be read out of order
// Every other word is passed as it is. Relative names such as "2abc" or "--slow" after -o
// create files in that directory, so a run never writes outside it.
constexpr const char *ARGUMENT_WORDS[] = {
    "-c",
    "-o",
    "--slow",
    "--fast",
    "--help",
    "1",
    "2",
    "3",
    "4",
    "8",
    "32",
    "0",
    "257",
    "-1",
    "99999999999999999999",
    "2abc",
    "5",
    "6",
    "9",
    "31",
    "33",
    "127",
    "128",
    "255",
    "-255",
    " +3",
    "\t\n\v\f\r 7",
    "",
    "junk",
    "@module",
    "@module-relative",
    "@output",
    "@directory",
    "@pipe",
    ".",
    "/nonexistent-dir/x",
    "/dev/full",
};

constexpr std::size_t ARGUMENT_WORD_COUNT = std::size(ARGUMENT_WORDS);

#endif
