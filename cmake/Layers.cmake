# Each folder of src/ is a layer: a library of its own that links only the
# layers it names, so that a call up a layer fails to link (LinkCheck.cmake).
# The include check (scripts/check-layers.sh) reads the same names from
# layers.txt, which dicestudy_write_layers() writes in the build folder, so
# the includes and the links keep one rule.
#
#   dicestudy_layer(NAME [USES LAYER...] [LINKS TARGET...]
#                   [HOST any|portable|pc] [NATIVE | BROWSER] [BUILD_IF VAR...])
#
# NAME is the folder under src/; the library, dicestudy_NAME, holds its
# .cpp files but main.cpp, which is a front end's program. USES names the
# layers below it may use, LINKS other libraries (the system's, SDL). HOST
# says which of the host's headers it may include: any (the default),
# portable (neither SDL nor the browser's), or pc (neither those nor file
# access: the host only through the virtual PC). NATIVE layers are built
# only outside the browser, BROWSER ones only for it; either is written to
# layers.txt in every build, so that its includes are checked everywhere;
# so is one left out because a variable BUILD_IF names is false (a library
# the build did not find).
# Every layer built natively gets its link check.
function(dicestudy_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NATIVE;BROWSER" "HOST" "USES;LINKS;BUILD_IF")
  if(NOT arg_HOST)
    set(arg_HOST any)
  endif()
  if(NOT arg_HOST MATCHES "^(any|portable|pc)$")
    message(FATAL_ERROR "dicestudy_layer(${name}): HOST is any, portable or pc, not ${arg_HOST}")
  endif()
  foreach(used IN LISTS arg_USES)
    get_property(known GLOBAL PROPERTY DICESTUDY_LAYER_${used} SET)
    if(NOT known)
      message(FATAL_ERROR "dicestudy_layer(${name}): ${used} is no layer declared before it")
    endif()
  endforeach()
  list(JOIN arg_USES " " uses)
  set_property(GLOBAL PROPERTY DICESTUDY_LAYER_${name} "${name} ${arg_HOST} ${uses}")
  set_property(GLOBAL APPEND PROPERTY DICESTUDY_LAYERS ${name})
  if((arg_NATIVE AND EMSCRIPTEN) OR (arg_BROWSER AND NOT EMSCRIPTEN))
    return()
  endif()
  foreach(condition IN LISTS arg_BUILD_IF)
    if(NOT ${condition})
      return()
    endif()
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(dicestudy_${name} STATIC ${sources})
  target_include_directories(dicestudy_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src
    PRIVATE ${CMAKE_BINARY_DIR}/generated)
  list(TRANSFORM arg_USES PREPEND dicestudy_ OUTPUT_VARIABLE libraries)
  target_link_libraries(dicestudy_${name} PUBLIC ${libraries} ${arg_LINKS})
  if(NOT EMSCRIPTEN)
    dicestudy_link_check(dicestudy_${name})
  endif()
endfunction()

# layers.txt: a line a layer, in the order declared, bottom first:
#   NAME HOST USES...
function(dicestudy_write_layers)
  get_property(layers GLOBAL PROPERTY DICESTUDY_LAYERS)
  set(text "# Written by cmake/Layers.cmake: each layer of src/, the host headers it may\n# include (any, portable, pc) and the layers it uses.\n")
  foreach(layer IN LISTS layers)
    get_property(line GLOBAL PROPERTY DICESTUDY_LAYER_${layer})
    string(STRIP "${line}" line)
    string(APPEND text "${line}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${text}" @ONLY)
endfunction()

# A front end's program: its main.cpp with its layer's library, built where
# users run it (build/<preset>/TARGET).
function(dicestudy_program target layer)
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${target} PRIVATE dicestudy_${layer})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
