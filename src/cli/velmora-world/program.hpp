// velmora-world's run: the messages, the warnings, the report and the exit status.
#ifndef VELMORA_CLI_VELMORA_WORLD_PROGRAM_HPP
#define VELMORA_CLI_VELMORA_WORLD_PROGRAM_HPP

// The whole program: parses argv, makes the file, writes it, gives the exit status.
int worldMain(int argc, char **argv);

#endif
