/*
 * Passes the command line to previewMain, whose result, 0, 1 or 2, becomes the exit status.
 */
#include "cli/velmora-preview/program.hpp"

int main(int argc, char **argv) { return preview::previewMain(argc, argv); }
