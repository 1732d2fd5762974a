# Shared build rules: one static library per source folder, warnings, and the test executables.

add_library(cuspwell_warnings INTERFACE)
target_compile_options(cuspwell_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
                       -Wnon-virtual-dtor -Woverloaded-virtual)
if(CUSPWELL_WERROR)
  target_compile_options(cuspwell_warnings INTERFACE -Werror)
endif()

# Every library of the program, so that tests and tools can link the lot.
add_library(cuspwell_all INTERFACE)

# cuspwell_library(<name> [DEPS targets...] [EXCLUDE files...])
# Builds every .cpp/.h of the current folder (not of its subfolders) into a static library.
function(cuspwell_library name)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  list(APPEND srcs ${A_SOURCES})
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.(cpp|qrc)$")
  if(cpps)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE cuspwell_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  target_link_libraries(cuspwell_all INTERFACE ${name})
endfunction()
