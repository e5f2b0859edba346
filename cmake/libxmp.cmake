# libxmp, the library that reads the module formats of every other tracker (and unpacks the
# archives they come in) and plays modules. Every target links libxmp::libxmp.
#
# On a Debian machine building for itself, Debian's libxmp-dev, found with pkg-config. Debian
# ships no static libxmp, so a cross build (Windows, the web page) and a build of static programs
# (VELMORA_STATIC, the release preset) build libxmp as a static library from Debian's source
# package of the same version, which tools/fetch-libxmp gets, checks against its .dsc and unpacks
# into build/libxmp-source, shared by every build tree.
if(NOT CMAKE_CROSSCOMPILING AND NOT VELMORA_STATIC)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VELMORA_XMP REQUIRED IMPORTED_TARGET GLOBAL libxmp>=4.5)
  add_library(libxmp::libxmp ALIAS PkgConfig::VELMORA_XMP)
else()
  # libxmp is C, built with the C compiler of the same toolchain.
  enable_language(C)

  set(VELMORA_XMP_FETCH ${PROJECT_SOURCE_DIR}/tools/fetch-libxmp)
  set(VELMORA_XMP_CHECKED ${PROJECT_SOURCE_DIR}/build/libxmp-source)

  # libxmp's makefiles build in the source tree only: each build tree builds in a copy of its own.
  set(source ${CMAKE_BINARY_DIR}/libxmp)
  set(library ${source}/lib/libxmp.a)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  set(configure ${source}/configure --enable-static --disable-shared
                CC=${CMAKE_C_COMPILER} "CFLAGS=${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${type}}")
  if(CMAKE_CROSSCOMPILING)
    # The target's name in autoconf's terms, as the compiler gives it: x86_64-w64-mingw32 for
    # MinGW-w64, wasm32-unknown-emscripten for emscripten.
    execute_process(COMMAND ${CMAKE_C_COMPILER} -dumpmachine OUTPUT_VARIABLE host
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND configure --host=${host})
  endif()
  if(EMSCRIPTEN)
    # The test programs of configure are linked with emcc, whose optimiser needs Node's modules.
    set(configure ${CMAKE_COMMAND} -E env NODE_PATH=${VELMORA_EMSCRIPTEN_NODE_PATH} ${configure})
  endif()
  # Under make, libxmp's make shares the build's jobs.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(make "$(MAKE)")
  else()
    set(make make)
  endif()

  include(ExternalProject)
  ExternalProject_Add(libxmp_static
    SOURCE_DIR ${source}
    BUILD_IN_SOURCE ON
    # The checked source, fetched by the first build that needs it (the script does nothing once
    # it is there), then copied.
    DOWNLOAD_COMMAND ${VELMORA_XMP_FETCH} ${VELMORA_XMP_CHECKED}
             COMMAND ${CMAKE_COMMAND} -E rm -rf ${source}
             COMMAND ${CMAKE_COMMAND} -E copy_directory ${VELMORA_XMP_CHECKED}/libxmp-4.5.0 ${source}
    CONFIGURE_COMMAND ${configure}
    BUILD_COMMAND ${make} static AR=${CMAKE_AR} RANLIB=${CMAKE_RANLIB}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${library}
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_OUTPUT_ON_FAILURE ON)
  # Another version pinned in the script is fetched and built at the next build.
  ExternalProject_Add_StepDependencies(libxmp_static download ${VELMORA_XMP_FETCH})

  # The header's folder exists from the configuration on, as CMake requires of an imported
  # target; the copy fills it.
  file(MAKE_DIRECTORY ${source}/include)
  add_library(libxmp::libxmp STATIC IMPORTED GLOBAL)
  set_target_properties(libxmp::libxmp PROPERTIES
    IMPORTED_LOCATION ${library}
    INTERFACE_INCLUDE_DIRECTORIES ${source}/include)
  if(WIN32)
    # Without it xmp.h declares the functions as imported from libxmp.dll.
    set_property(TARGET libxmp::libxmp PROPERTY INTERFACE_COMPILE_DEFINITIONS BUILDING_STATIC)
  elseif(EMSCRIPTEN)
    # Seeing EMSCRIPTEN alone, xmp.h includes emscripten.h inside its extern "C" block, which no
    # C++ file compiles (emscripten's headers hold templates). With the mark of a build with
    # symbol visibility it declares the functions with default visibility instead, which is all
    # a program linking the static library needs.
    set_target_properties(libxmp::libxmp PROPERTIES INTERFACE_COMPILE_DEFINITIONS XMP_SYM_VISIBILITY
                                                     INTERFACE_LINK_LIBRARIES m)
  else()
    set_property(TARGET libxmp::libxmp PROPERTY INTERFACE_LINK_LIBRARIES m)
  endif()
  add_dependencies(libxmp::libxmp libxmp_static)
endif()
