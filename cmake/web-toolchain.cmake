# The browser build: Debian's emscripten. Tests and tools built for the web
# run under plain node (the flag the emscripten file would add is refused by
# node 20), and em++ finds its JavaScript modules through NODE_PATH.
find_program(RAVUDIVU_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${RAVUDIVU_NODE}" CACHE FILEPATH "Runs what is built for the web")
set(ENV{NODE_PATH} "/usr/share/nodejs")
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
