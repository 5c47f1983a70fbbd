# Runs the tests of a test program that match a filter in one process and
# fails unless it ran every test it lists: a program that ends early with
# status 0 (killed from inside, or an exit in a test) must not pass.
#   cmake -DPROGRAM=<path> -DFILTER=<gtest filter> -DREPORT=<xml file> -DTIMEOUT=<seconds>
#         -P RunWholeProgram.cmake

execute_process(COMMAND ${PROGRAM} --gtest_filter=${FILTER} --gtest_list_tests
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${listed})")
endif()
# Suites start in column 0, tests are indented; disabled ones never run.
set(expected 0)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ ]")
    string(REGEX MATCH "^DISABLED_" suiteDisabled "${line}")
  elseif(line MATCHES "^  [^ ]" AND NOT suiteDisabled AND NOT line MATCHES "^  DISABLED_")
    math(EXPR expected "${expected} + 1")
  endif()
endforeach()

file(REMOVE ${REPORT})
execute_process(COMMAND ${PROGRAM} --gtest_filter=${FILTER} --gtest_output=xml:${REPORT}
                RESULT_VARIABLE status
                TIMEOUT ${TIMEOUT})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${status})")
endif()

set(ran 0)
if(EXISTS ${REPORT})
  file(READ ${REPORT} report)
  string(REGEX MATCHALL "<testcase [^>]*status=\"run\"" runs "${report}")
  list(LENGTH runs ran)
endif()
if(ran LESS expected)
  message(FATAL_ERROR "${PROGRAM} ran ${ran} of its ${expected} tests and ended with status 0")
endif()
