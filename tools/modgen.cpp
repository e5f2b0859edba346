// Writes the modules the project makes itself.
//   modgen demo FILE      the demo tune shipped as examples/demo.mod
//   modgen demo-xm FILE   the same tune as an XM, shipped as examples/demo.xm
//   modgen largest FILE   the largest module the format allows, input of the benchmarks
//   modgen largest-xm FILE  the same tune as an XM, input of the benchmark of other formats
//   modgen typical FILE   a module of ordinary size, input of the benchmarks
//   modgen tune FILE      the MIDI tune shipped as examples/tune.mid
//
// The shipped examples are written again with, from the top of the checkout,
//   build/default/modgen demo examples/demo.mod && build/default/modgen demo-xm examples/demo.xm &&
//   build/default/modgen tune examples/tune.mid
#include <cstdio>
#include <exception>
#include <string>

#include "compositions.hpp"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: modgen demo|demo-xm|largest|largest-xm|typical|tune FILE\n");
        return 2;
    }
    const std::string what = argv[1];
    try {
        if (what == "demo") {
            writeFile(argv[2], buildModule(demoModule()));
        } else if (what == "demo-xm") {
            writeFile(argv[2], buildXm(demoXm()));
        } else if (what == "largest") {
            writeFile(argv[2], buildModule(largestModule()));
        } else if (what == "largest-xm") {
            writeFile(argv[2], buildXm(largestXm()));
        } else if (what == "typical") {
            writeFile(argv[2], buildModule(typicalModule()));
        } else if (what == "tune") {
            writeFile(argv[2], buildMidi(tuneMidi()));
        } else {
            std::fprintf(stderr, "modgen: unknown module '%s'\n", argv[1]);
            return 2;
        }
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "modgen: %s\n", failure.what());
        return 1;
    }
    return 0;
}
