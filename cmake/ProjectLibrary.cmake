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
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} PUBLIC ${deps} PRIVATE ${private_deps})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${deps} ${private_deps})
  endif()
endfunction()

# vum_tests(NAME <target> DEPS <targets...>)
# One test executable per test folder; every .cpp in the folder is part of it.
function(vum_tests)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  vum_existing_targets(deps ${ARG_DEPS})
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${deps} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
