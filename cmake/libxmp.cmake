# libxmp, the library that reads the module formats of every other tracker (and unpacks the
# archives they come in) and plays modules. On a Debian machine building for itself, Debian's
# libxmp-dev, found with pkg-config. Every target links libxmp::libxmp.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORA_XMP REQUIRED IMPORTED_TARGET GLOBAL libxmp>=4.5)
add_library(libxmp::libxmp ALIAS PkgConfig::VELMORA_XMP)
