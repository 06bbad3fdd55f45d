# The browser build's dependencies (emcmake, from scripts/web). Emscripten's sysroot replaces
# /usr/include, so the header-only libraries of the system (nlohmann-json, CLI11, stb) are reached
# through links to their own folders; pugixml and SDL2 are built from the sources scripts/web
# fetched; libcurl, OpenSSL, cpp-httplib, SQLite and the server are not part of this build.
set(VUM_SDL2_SOURCE "" CACHE PATH "SDL2's source tree (its include/ folder)")
set(VUM_SDL2_LIBRARY "" CACHE FILEPATH "SDL2 compiled for emscripten (libSDL2.a)")
set(VUM_PUGIXML_SOURCE "" CACHE PATH "pugixml's source tree")
foreach(setting IN ITEMS VUM_SDL2_SOURCE VUM_SDL2_LIBRARY VUM_PUGIXML_SOURCE)
  if(NOT EXISTS "${${setting}}")
    message(FATAL_ERROR "The web build needs ${setting} (scripts/web sets it)")
  endif()
endforeach()

set(vum_web_include ${CMAKE_BINARY_DIR}/system-include)
file(MAKE_DIRECTORY ${vum_web_include})
foreach(folder IN ITEMS nlohmann stb CLI)
  if(NOT EXISTS ${vum_web_include}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${vum_web_include}/${folder} SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${vum_web_include})

add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${vum_web_include})

add_library(vum_stb INTERFACE)
target_include_directories(vum_stb INTERFACE ${vum_web_include}/stb)

add_library(pugixml STATIC ${VUM_PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(pugixml PUBLIC ${VUM_PUGIXML_SOURCE}/src)
add_library(pugixml::pugixml ALIAS pugixml)

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION ${VUM_SDL2_LIBRARY}
                                            INTERFACE_INCLUDE_DIRECTORIES ${VUM_SDL2_SOURCE}/include)

# Exceptions are part of the engine's contract (read errors, missing assets).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# libc++ 13's coroutines, made visible in std (cmake/web-include/coroutine).
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web-include)
# clang 14 warns that the coroutine library under std::experimental goes away in clang 15; it is
# the only one libc++ 13 has.
add_compile_options(-Wno-deprecated-experimental-coroutine)
