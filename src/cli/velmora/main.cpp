/*
 * Passes the arguments to velmoraMain and returns its exit status.
 */
#include "cli/velmora/program.hpp"

int main(int argc, char **argv) { return velmoraMain(argc, argv); }
