#include "cli/velmora-world/worldtool.hpp"

int main(int argc, char **argv) { return world::worldMain(argc, argv); }
