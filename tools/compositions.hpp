// Modules the project makes itself: the demo tune and the inputs of the benchmarks.
#ifndef VELMORA_COMPOSITIONS_HPP
#define VELMORA_COMPOSITIONS_HPP

#include "modbuilder.hpp"

// The demo shipped as examples/demo.mod: a short tune for two melodic channels, lead and bass,
// with held notes and rests, in three patterns played in the order 0, 1, 0, 2.
ModDescription demoModule();

#endif
