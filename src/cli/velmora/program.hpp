// velmora's run sequence: the progress lines, the messages and the exit status.
#ifndef VELMORA_CLI_VELMORA_PROGRAM_HPP
#define VELMORA_CLI_VELMORA_PROGRAM_HPP

// The whole program: parses argv, reads the module, converts it, gives the exit status.
int velmoraMain(int argc, char **argv);

#endif
