# A static library's undefined names are looked up only when a program links
# it, and by then the layers above are on the line as well, so a call up a
# layer would link. Each library is therefore linked whole, with only the
# libraries it names, into a program of its own: a call up a layer leaves a
# name undefined there and the build fails.
# dicestudy_link_check(LIBRARY [SOURCE...]): the sources are what the
# program needs beside the library (the page's vector lanes).
set(DICESTUDY_LINK_CHECK_MAIN ${CMAKE_CURRENT_LIST_DIR}/LinkCheckMain.cpp)
# CMake knows no whole-archive linking for emscripten; its linker takes the
# same flags as GNU ld.
if(EMSCRIPTEN AND NOT CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED)
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "-Wl,--whole-archive" "<LINK_ITEM>" "-Wl,--no-whole-archive")
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endif()
function(dicestudy_link_check library)
  add_executable(link_check_${library} ${DICESTUDY_LINK_CHECK_MAIN} ${ARGN})
  target_link_libraries(link_check_${library} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
