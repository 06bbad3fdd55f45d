# Run by the build after linking a test program (cmake -P): lists its test suites and writes the
# ctest file that registers one test per suite, running that suite's cases in one process.
#   TEST_EXECUTABLE  the test program
#   SUITES_FILE      the ctest file to write
#   PROPERTIES_FILE  the test properties to set on each suite (written at configure time)
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
file(READ "${PROPERTIES_FILE}" properties)
string(REPLACE "\n" ";" lines "${listing}")
set(text "")
set(suite "")
# Suites start the line and end in a dot ("Suite." or "Prefix/Suite.  # TypeParam = ..."); their
# cases are indented under them. A suite's cost is its number of cases, so that a parallel run
# that has no timings yet starts the longest suites first.
macro(add_suite)
  if(suite)
    string(APPEND text
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES COST ${cases} ${properties})\n")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    add_suite()
    set(suite "${CMAKE_MATCH_1}")
    set(cases 0)
  elseif(suite AND line MATCHES "^  [^ ]")
    math(EXPR cases "${cases} + 1")
  endif()
endforeach()
add_suite()
file(WRITE "${SUITES_FILE}" "${text}")
