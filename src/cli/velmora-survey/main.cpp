/*
 * Leaves parsing, the run and error reporting to surveyMain, and exits with the status it returns.
 */
#include "cli/velmora-survey/program.hpp"

int main(int argc, char **argv) { return survey::surveyMain(argc, argv); }
