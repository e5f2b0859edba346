# Writes the page's service worker, PAGE_DIR/service-worker.js, from TEMPLATE: the names of the
# files of the page's folder (every one but the service worker itself), and a version that
# changes whenever one of them does: the SHA-256 of the lines "NAME SHA-256-OF-THE-FILE", one a
# file, in the order of the names.
#   cmake -DPAGE_DIR=folder -DTEMPLATE=service-worker.js.in -P service_worker.cmake
file(GLOB names LIST_DIRECTORIES false RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
list(REMOVE_ITEM names service-worker.js)
list(SORT names)
set(contents "")
set(quoted "")
foreach(name ${names})
  file(SHA256 ${PAGE_DIR}/${name} hash)
  string(APPEND contents "${name} ${hash}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 VERSION "${contents}")
list(JOIN quoted ",\n  " FILES)
configure_file(${TEMPLATE} ${PAGE_DIR}/service-worker.js @ONLY)
