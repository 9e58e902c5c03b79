# Writes the program's version into the help pages copied beside it:
#   cmake -DDIR=<folder of .html pages> -DVERSION=<x.y.z> -P stampversion.cmake
# Each "@PAIKE_VERSION@" becomes the version (the pages in the source keep
# the placeholder).
file(GLOB pages "${DIR}/*.html")
foreach(page ${pages})
  file(READ "${page}" text)
  string(REPLACE "@PAIKE_VERSION@" "${VERSION}" stamped "${text}")
  if(NOT stamped STREQUAL text)
    file(WRITE "${page}" "${stamped}")
  endif()
endforeach()
