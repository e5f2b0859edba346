/*
 * Hands the arguments to worldMain and returns its exit status.
 */
#include "cli/velmora-world/program.hpp"

int main(int argc, char **argv) { return worldMain(argc, argv); }
