// A whole file read into memory.
#ifndef VELMORA_LIB_BASE_INPUTFILE_HPP
#define VELMORA_LIB_BASE_INPUTFILE_HPP

#include <string>

enum class WholeFile { Read, Unreadable, TooLarge };

// Reads the whole of a file, or of standard input when path is "-", as bytes into bytes.
// Unreadable: the file cannot be opened (missing, unreadable, a directory) or a read fails.
// TooLarge: it is more than memory holds (standard input may never end: a device such as
// /dev/zero). Except after Read, bytes is unspecified.
WholeFile readWholeFile(const std::string &path, std::string &bytes);

#endif
