// xmpload FILE
// Loads the module at FILE with libxmp and releases it, and does nothing else: the least any
// program that reads a module through libxmp must spend, the floor against which bench/formats
// measures velmora on formats other than .mod. Exit status 0 when the module loaded, 1 when
// libxmp could not load it, 2 on a wrong command line.
#include <xmp.h>

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xmpload FILE\n");
        return 2;
    }
    xmp_context context = xmp_create_context();
    if (context == nullptr) return 1;
    const int result = xmp_load_module(context, argv[1]);
    if (result == 0) xmp_release_module(context);
    xmp_free_context(context);
    return result == 0 ? 0 : 1;
}
