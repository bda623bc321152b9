# Runs at ctest time (through a test include file): one ctest test per GoogleTest suite of
# an executable, each run as its own process with --gtest_filter=<suite>.*.
# A process per case spent more time starting sanitized executables than running tests;
# a suite keeps its cases in one process, as a developer running the executable does.
#
# Expects: EXE, NAME (the executable's target name), LIST_FILE (cache of the tests),
# INCLUDE_FILE (the file that sets these), TIMEOUT, ENVIRONMENT (a list).

if(NOT EXISTS "${EXE}")
  add_test("${NAME}_NOT_BUILT" "${EXE}")
  return()
endif()

if(NOT EXISTS "${LIST_FILE}" OR "${EXE}" IS_NEWER_THAN "${LIST_FILE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${LIST_FILE}" OR "${INCLUDE_FILE}" IS_NEWER_THAN "${LIST_FILE}")
  execute_process(COMMAND "${EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${result}):\n${listing}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ #]+)" AND NOT suite STREQUAL "")
      # Suites whose every case is disabled (crash children run by their parent) get no test.
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
        list(APPEND suites "${suite}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(script "")
  foreach(suite IN LISTS suites)
    string(APPEND script "add_test([==[${NAME}/${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n")
    get_filename_component(dir "${EXE}" DIRECTORY)
    string(APPEND script "set_tests_properties([==[${NAME}/${suite}]==] PROPERTIES TIMEOUT ${TIMEOUT} "
                         "WORKING_DIRECTORY [==[${dir}]==] ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
  endforeach()
  file(WRITE "${LIST_FILE}" "${script}")
endif()
include("${LIST_FILE}")
