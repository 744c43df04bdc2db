# A static library's undefined names are looked up only when a program links
# it, and by then the layers above are on the line as well, so a call up a
# layer would link. Each library is therefore linked whole, with only the
# libraries it names, into a program of its own: a call up a layer leaves a
# name undefined there and the build fails.
set(DICESTUDY_LINK_CHECK_MAIN ${CMAKE_CURRENT_LIST_DIR}/LinkCheckMain.cpp)
function(dicestudy_link_check library)
  add_executable(link_check_${library} ${DICESTUDY_LINK_CHECK_MAIN})
  target_link_libraries(link_check_${library} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()
