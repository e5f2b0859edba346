/*
 * Passes the arguments to velmoraMain, whose result becomes the exit status.
 */
#include "driver.hpp"

int main(int argc, char **argv) { return velmoraMain(argc, argv); }
