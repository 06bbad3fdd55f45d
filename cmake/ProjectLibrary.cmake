# Every dependency name a library or test program of this project names must be a target: a name
# that is none would reach the linker as a plain library name instead of failing the configure.
# Imported targets (Pkg::name) are visible only in the folder that found them, so they are checked
# at once; the project's own targets once all folders are added, so that a folder may name a
# library added after it.
function(vum_note_dependencies)
  file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
  foreach(name IN LISTS ARGN)
    if(name MATCHES "::")
      if(NOT TARGET ${name})
        message(FATAL_ERROR "${where}: the dependency ${name} is no imported target (a find_package missing?)")
      endif()
    else()
      set_property(GLOBAL APPEND PROPERTY VUM_DEPENDENCY_NAMES "${where}|${name}")
    endif()
  endforeach()
endfunction()

function(vum_check_dependencies)
  get_property(entries GLOBAL PROPERTY VUM_DEPENDENCY_NAMES)
  set(unknown "")
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 where)
    list(GET parts 1 name)
    if(NOT TARGET ${name})
      string(APPEND unknown "\n  ${where}: ${name}")
    endif()
  endforeach()
  if(unknown)
    message(FATAL_ERROR "Dependencies that are no target of this project:${unknown}")
  endif()
endfunction()

# The project's targets below a folder.
function(vum_targets_below folder out)
  get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subfolders)
    vum_targets_below(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Fails the configure when the project's libraries link each other in a circle, naming it: each
# library must build on those below it only.
function(vum_check_library_cycles)
  vum_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(libraries "")
  foreach(t IN LISTS targets)
    get_target_property(kind ${t} TYPE)
    if(kind MATCHES "^(STATIC|INTERFACE|OBJECT)_LIBRARY$")
      list(APPEND libraries ${t})
    endif()
  endforeach()
  foreach(t IN LISTS libraries)
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(interface_links ${t} INTERFACE_LINK_LIBRARIES)
    set(uses "")
    foreach(l IN LISTS links interface_links)
      if(l IN_LIST libraries AND NOT l IN_LIST uses)
        list(APPEND uses ${l})
      endif()
    endforeach()
    set(uses_${t} ${uses})
  endforeach()
  # Depth first: a library met again while it is still on the path closes a cycle.
  set(done "")
  set(cycles "")
  foreach(start IN LISTS libraries)
    if(start IN_LIST done)
      continue()
    endif()
    set(path ${start})
    set(next_${start} ${uses_${start}})
    while(path)
      list(GET path -1 top)
      if(NOT next_${top})
        list(APPEND done ${top})
        list(POP_BACK path)
        continue()
      endif()
      list(POP_FRONT next_${top} used)
      if(used IN_LIST path)
        list(FIND path ${used} at)
        list(SUBLIST path ${at} -1 circle)
        list(APPEND circle ${used})
        list(JOIN circle " -> " text)
        string(APPEND cycles "\n  ${text}")
      elseif(NOT used IN_LIST done)
        list(APPEND path ${used})
        set(next_${used} ${uses_${used}})
      endif()
    endwhile()
  endforeach()
  if(cycles)
    message(FATAL_ERROR "Libraries that link each other in a circle:${cycles}")
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vum_check_dependencies)
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vum_check_library_cycles)

# vum_library(NAME <target> DEPS <targets...> [PRIVATE_DEPS <targets...>] [EXCLUDE <files...>])
# One static library per folder: every .cpp directly in the folder is a source (but the EXCLUDE
# ones, which the folder builds into a library of their own); the project root
# is the include root, so headers are included as "engine/core/World.h". A folder with headers
# only gives an interface library. Every dependency must be a target of this project or an
# imported one by the end of the configure (a folder may name a library added after it).
function(vum_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  vum_note_dependencies(${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  set(deps ${ARG_DEPS})
  set(private_deps ${ARG_PRIVATE_DEPS})
  if(sources)
    vum_batched(sources ${ARG_NAME} ${sources})
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PUBLIC ${deps} PRIVATE ${private_deps})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${deps} ${private_deps})
  endif()
endfunction()

# vum_tests(NAME <target> DEPS <targets...> [PROPERTIES <test properties...>])
# One test executable per test folder; every .cpp in the folder is part of it. Each of its test
# suites is one ctest test, named after the suite, that runs the suite's cases in one process
# (`ctest -R LoginPanelTest`; for one case, run the program with --gtest_filter). A process per
# case would cost most of the sanitizer test run in starting and ending programs. PROPERTIES are
# set on each suite.
function(vum_tests)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  vum_note_dependencies(${ARG_DEPS})
  vum_batched(sources ${ARG_NAME} ${sources})
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  vum_test_suites(${ARG_NAME} TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

# vum_test_suites(<target> <test properties...>): registers each test suite of the test program
# <target> as a ctest test, listed from the program after each build.
function(vum_test_suites target)
  set(properties "")
  foreach(item IN LISTS ARGN)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(CONFIGURE OUTPUT ${base}_properties.txt CONTENT "${properties}" @ONLY)
  # The list is written after linking: a change of the script or of the properties relinks.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake
                                                             ${base}_properties.txt)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}> -D SUITES_FILE=${base}_suites.cmake
            -D PROPERTIES_FILE=${base}_properties.txt -P ${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake
    BYPRODUCTS ${base}_suites.cmake
    VERBATIM)
  file(WRITE ${base}_include.cmake
    "if(EXISTS [==[${base}_suites.cmake]==])\n"
    "  include([==[${base}_suites.cmake]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# vum_batched(<out> <target> <sources...>)
# With VUM_BATCH_SOURCES on, the sources of a target compile in batches of about
# VUM_BATCH_SIZE files: a generated file per batch includes them in turn, so the headers they share
# (the standard library, GoogleTest, the engine) are read and their templates built once per batch
# instead of once per file. The files of one target then share a translation unit with their
# neighbours, so names at file scope (also in anonymous namespaces) must not collide within a
# folder. Off, <out> is the sources themselves.
function(vum_batched out target)
  set(sources ${ARGN})
  list(LENGTH sources count)
  if(NOT VUM_BATCH_SOURCES OR count LESS 2)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  math(EXPR batches "(${count} + ${VUM_BATCH_SIZE} - 1) / ${VUM_BATCH_SIZE}")
  set(generated "")
  set(index 0)
  foreach(batch RANGE 1 ${batches})
    # Spread the files evenly: batch k takes the files up to k * count / batches.
    math(EXPR last "${batch} * ${count} / ${batches}")
    set(text "// Generated by the build: the sources of ${target}, batch ${batch} of ${batches}.\n")
    while(index LESS last)
      list(GET sources ${index} source)
      string(APPEND text "#include \"${source}\"\n")
      math(EXPR index "${index} + 1")
    endwhile()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${batch}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
    list(APPEND generated ${file})
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc warns of types with internal linkage used in a type defined in a header; in a batch the
    # included sources count as headers.
    set_source_files_properties(${generated} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set(${out} ${generated} PARENT_SCOPE)
endfunction()
