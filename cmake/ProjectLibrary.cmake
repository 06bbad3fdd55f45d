# vum_existing_targets(<out> <names...>): the names that are targets now.
function(vum_existing_targets out)
  set(found "")
  foreach(d IN LISTS ARGN)
    if(TARGET ${d})
      list(APPEND found ${d})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vum_library(NAME <target> DEPS <targets...> [PRIVATE_DEPS <targets...>] [EXCLUDE <files...>])
# One static library per folder: every .cpp directly in the folder is a source (but the EXCLUDE
# ones, which the folder builds into a library of their own); the project root
# is the include root, so headers are included as "engine/core/World.h". A folder with headers
# only gives an interface library. Dependencies that are not (yet) targets of this project or
# imported targets are left out, so folders can grow one at a time.
function(vum_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  vum_existing_targets(deps ${ARG_DEPS})
  vum_existing_targets(private_deps ${ARG_PRIVATE_DEPS})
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
  vum_existing_targets(deps ${ARG_DEPS})
  vum_batched(sources ${ARG_NAME} ${sources})
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${deps} test_support GTest::gtest GTest::gmock GTest::gtest_main)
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
