# The whole updates over JACK on the real time constants: a minute or two
# each, spent mostly waiting on the drum. They prove timing, not memory, so
# the sanitizer build leaves them to the plain build (ctest -LE realtime).
# Run alone they would add their minutes to the suite's; they start first
# instead (COST), beside the in-process tests. Those that stream a whole image
# go one at a time (RESOURCE_LOCK): a late cycle of a busy server loses
# frames. One only waits on a drum that never answers, and takes no lock. The
# shorter JACK tests, whose time-outs are scaled down, still run alone after
# them.
set(DROVIK_REALTIME_TESTS
  UpdatesTheDrumWithTheRealTimings
  ABusyCableStillGivesAVerifiedUpdate
  DrumFault.EndsWithItsTextAndAFailure/AWrongVersionAfterTheUpdate)
set(DROVIK_REALTIME_WAITING_TESTS
  ADrumThatNeverComesBackIsAskedEverySecondThenGivenUp)

# GoogleTest's tests are listed when ctest runs, not when CMake does: ctest
# reads this script after the lists of the directory that holds them and
# finds the tests by name there.
function(drovik_realtime_tests dir)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/drovik_realtime_tests.cmake)
  list(JOIN DROVIK_REALTIME_TESTS "|" names)
  list(JOIN DROVIK_REALTIME_WAITING_TESTS "|" waiting)
  file(CONFIGURE OUTPUT ${script} CONTENT [==[
file(GLOB lists "@dir@/*_tests.cmake")
foreach(list ${lists})
  file(STRINGS "${list}" added REGEX "^add_test\\(")
  foreach(line ${added})
    if(line MATCHES "^add_test\\(\\[=*\\[([^]]*(@names@)[^]]*)\\]=*\\]")
      set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES
        LABELS realtime COST 1000 RUN_SERIAL FALSE RESOURCE_LOCK jack)
    elseif(line MATCHES "^add_test\\(\\[=*\\[([^]]*(@waiting@)[^]]*)\\]=*\\]")
      set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES
        LABELS realtime COST 1000 RUN_SERIAL FALSE)
    endif()
  endforeach()
endforeach()
]==] @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR}/tests/cli APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
