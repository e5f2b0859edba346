# Builds WebAssembly with Debian's emscripten (package emscripten), for the web page:
#
#   cmake --workflow --preset web
#
# Debian's emscripten runs its JavaScript optimiser under Node, which must find acorn among
# Debian's Node modules: every link runs with NODE_PATH set to them.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(VELMORA_EMSCRIPTEN_NODE_PATH /usr/share/nodejs CACHE PATH "Where emscripten's optimiser finds its Node modules")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${VELMORA_EMSCRIPTEN_NODE_PATH})
