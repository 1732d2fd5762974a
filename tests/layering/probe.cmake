# Compiles one #include with the include folders, definitions and options that a library's own
# sources compile with, and checks that the header is seen (EXPECT=sees) or not found (EXPECT=hides).
#   cmake -DFLAGS=<flags file> -DLIBRARY=<name> -DHEADER=<"path" or <name>> -DEXPECT=sees|hides
#         -DCOMPILER=<c++> -DSTANDARD=<option> -DSOURCE_DIR=<project> -DWORK=<folder> -P probe.cmake
include(${FLAGS})

if(HEADER MATCHES "^<(.*)>$")
  set(name ${CMAKE_MATCH_1})
  set(line "#include <${name}>")
else()
  set(name ${HEADER})
  set(line "#include \"${name}\"")
  # A header the tree no longer has would be hidden from everyone and prove nothing.
  if(NOT EXISTS ${SOURCE_DIR}/${name})
    message(FATAL_ERROR "${name} is no header of the project")
  endif()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cpp "${line}\n")
set(args)
foreach(folder IN LISTS PROBE_INCLUDES)
  list(APPEND args -I${folder})
endforeach()
foreach(definition IN LISTS PROBE_DEFINITIONS)
  list(APPEND args -D${definition})
endforeach()
execute_process(COMMAND ${COMPILER} ${STANDARD} ${PROBE_OPTIONS} ${args} -fsyntax-only probe.cpp
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(EXPECT STREQUAL "sees")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} should see ${HEADER} but does not build it:\n${output}")
  endif()
elseif(EXPECT STREQUAL "hides")
  if(result EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} builds an include of ${HEADER}, which lies above it or beside it")
  endif()
  # Not found itself, not failing for another reason (GCC's and Clang's wording).
  string(REGEX REPLACE "([][+.*?()^$|\\\\])" "\\\\\\1" pattern "${name}")
  if(NOT output MATCHES "probe\\.cpp:1:[0-9]+: fatal error: '?${pattern}'?:? (No such file or directory|file not found)")
    message(FATAL_ERROR "${LIBRARY}: the include of ${HEADER} fails, but not as a header out of sight:\n${output}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is sees or hides, not '${EXPECT}'")
endif()
