# Shared build rules: one static library per part of the program, warnings, and the layering the
# build holds (cmake/Layering.cmake).

add_library(cuspwell_warnings INTERFACE)
target_compile_options(cuspwell_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                       -Wnon-virtual-dtor -Woverloaded-virtual)
if(CUSPWELL_WERROR)
  target_compile_options(cuspwell_warnings INTERFACE -Werror)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Layering.cmake)

# Every library of the program, so that tests and tools can link the lot.
add_library(cuspwell_all INTERFACE)

# cuspwell_library(<name> SOURCES files... [DEPS targets...] [WIDGET_FREE])
# A static library of the listed sources (paths from the current folder). The library sees its own
# headers and those of the libraries it links, nothing else: its headers are published in an
# include folder of its own (cuspwell_publish_headers), in place of the project root. WIDGET_FREE:
# the configure fails when the library links QtWidgets, directly or through another library.
function(cuspwell_library name)
  cmake_parse_arguments(A "WIDGET_FREE" "" "DEPS;SOURCES" ${ARGN})
  if(A_UNPARSED_ARGUMENTS OR NOT A_SOURCES)
    message(FATAL_ERROR "cuspwell_library(${name}): SOURCES files... [DEPS targets...] [WIDGET_FREE]")
  endif()
  set(cpps ${A_SOURCES})
  list(FILTER cpps INCLUDE REGEX "\\.(cpp|qrc)$")
  if(cpps)
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE cuspwell_warnings)
    cuspwell_publish_headers(${name} PUBLIC ${A_SOURCES})
  else()
    add_library(${name} INTERFACE ${A_SOURCES})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    cuspwell_publish_headers(${name} INTERFACE ${A_SOURCES})
  endif()
  if(A_WIDGET_FREE)
    cuspwell_widget_free(${name})
  endif()
  target_link_libraries(cuspwell_all INTERFACE ${name})
endfunction()
