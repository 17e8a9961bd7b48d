# The one version of the build, from project(VERSION), as a header for the program.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)
add_library(ravudivu_version INTERFACE)
target_include_directories(ravudivu_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
