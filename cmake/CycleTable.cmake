# The cycle's table (src/study/CycleTable.h) is counted at build time by a
# program of its own, which counts all 2^32 throws in about a second. It is
# built for the machine that builds, with the host's compiler under
# emscripten, and optimised and uninstrumented in every preset, so that a
# debug or sanitizer build does not take minutes over it.
set(CYCLE_TABLE_CPP ${CMAKE_BINARY_DIR}/generated/CycleTable.cpp)
set(CYCLE_TABLE_MAKER_SOURCES
  ${CMAKE_SOURCE_DIR}/src/study/tables/MakeCycleTable.cpp
  ${CMAKE_SOURCE_DIR}/src/study/ThrowCounts.cpp
  ${CMAKE_SOURCE_DIR}/src/study/ThrowCountsVector.cpp)
set(CYCLE_TABLE_MAKER_OPTIONS -O2 -Wall -Wextra -Wshadow)
if(DICESTUDY_WERROR)
  list(APPEND CYCLE_TABLE_MAKER_OPTIONS -Werror)
endif()

if(EMSCRIPTEN)
  find_program(DICESTUDY_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH
    DOC "The C++ compiler for the programs the build runs")
  set(cycle_table_maker ${CMAKE_BINARY_DIR}/make_cycle_table)
  # What the maker's sources include, for rebuilding it when they change.
  file(GLOB cycle_table_maker_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/study/*.h
    ${CMAKE_SOURCE_DIR}/src/runtime/*.h)
  add_custom_command(OUTPUT ${cycle_table_maker}
    COMMAND ${DICESTUDY_HOST_CXX} -std=c++20 ${CYCLE_TABLE_MAKER_OPTIONS} -I${CMAKE_SOURCE_DIR}/src
      ${CYCLE_TABLE_MAKER_SOURCES} -o ${cycle_table_maker}
    DEPENDS ${CYCLE_TABLE_MAKER_SOURCES} ${cycle_table_maker_headers}
    COMMENT "Building the cycle table's maker for this machine"
    VERBATIM)
else()
  add_executable(make_cycle_table ${CYCLE_TABLE_MAKER_SOURCES})
  target_include_directories(make_cycle_table PRIVATE ${CMAKE_SOURCE_DIR}/src)
  # In place of the directory's options, which may instrument it.
  set_property(TARGET make_cycle_table PROPERTY COMPILE_OPTIONS ${CYCLE_TABLE_MAKER_OPTIONS})
  set_property(TARGET make_cycle_table PROPERTY LINK_OPTIONS "")
  set(cycle_table_maker make_cycle_table)
endif()

add_custom_command(
  OUTPUT ${CYCLE_TABLE_CPP}
  COMMAND ${cycle_table_maker} ${CYCLE_TABLE_CPP}
  DEPENDS ${cycle_table_maker}
  COMMENT "Counting the generator's cycle for its table"
  VERBATIM)
