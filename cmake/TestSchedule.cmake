# When the long tests run. A run is as long as its longest chain of tests
# that may not overlap, so the long ones start first (COST: a fresh clone has
# no times of a last run to order by) and only what must wait for another
# does.
#
# The whole updates over JACK on the real time constants: a minute or two
# each, spent mostly waiting on the drum. They prove timing, not memory, so
# the sanitizer build leaves them to the plain build (ctest -LE realtime).
# Those that stream a whole image go one at a time (RESOURCE_LOCK): a late
# cycle of a busy server loses frames. One only waits on a drum that never
# answers, and waits for no other test.
set(DROVIK_REALTIME_TESTS
  UpdatesTheDrumWithTheRealTimings
  ABusyCableStillGivesAVerifiedUpdate
  DrumFault.EndsWithItsTextAndAFailure/AWrongVersionAfterTheUpdate)
set(DROVIK_REALTIME_WAITING_TESTS
  ADrumThatNeverComesBackIsAskedEverySecondThenGivenUp)
# Half a minute each: a whole update at the pace of a USB-MIDI link, or a
# program's whole run.
set(DROVIK_LONG_TESTS
  MainWindowTest.SaysHowLongALongTransferTakesWhileItRuns
  MainWindowTest.TheQuitQuestionKeepsUpdatingUnlessToldToStop
  MainWindowTest.DuringTheTransferTheWindowAnswersCloseAndRepaint
  DrovikUpdateStop.AFirstCtrlCMidWriteWarnsAndTheUpdateGoesOn
  DrovikUpdate.JsonWritesAnObjectALineAndEndsWithTheResult)

# Schedules the tests of the GoogleTest executable NAME, made in the current
# folder. With ONE_AT_A_TIME (the tests that start a JACK server or a
# PipeWire graph and scale its time-outs down) its tests other than the whole
# updates above run one at a time among themselves, beside the rest: a server
# is a few threads that mostly wait, but two busy ones on two cores make late
# cycles. GoogleTest's tests are listed when ctest runs, not when CMake
# does: ctest reads this script after the executable's list and finds the
# tests by name there. A lock set on a test cannot be taken back, hence a
# script rather than the discovery's properties.
function(drovik_schedule_tests name)
  cmake_parse_arguments(ARG "ONE_AT_A_TIME" "" "" ${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_schedule.cmake)
  set(list "${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake")
  list(JOIN DROVIK_REALTIME_TESTS "|" realtime)
  list(JOIN DROVIK_REALTIME_WAITING_TESTS "|" waiting)
  list(JOIN DROVIK_LONG_TESTS "|" long)
  string(REPLACE "." "\\\\." long "${long}")
  if(ARG_ONE_AT_A_TIME)
    set(others "RESOURCE_LOCK jack")
  else()
    set(others "")
  endif()
  file(CONFIGURE OUTPUT ${script} CONTENT [==[
if(EXISTS "@list@")
  file(STRINGS "@list@" added REGEX "^add_test\\(")
endif()
foreach(line ${added})
  if(NOT line MATCHES "^add_test\\(\\[=*\\[([^]]*)\\]=*\\]")
    continue()
  endif()
  set(test "${CMAKE_MATCH_1}")
  if(test MATCHES "(@realtime@)")
    set_tests_properties("${test}" PROPERTIES LABELS realtime COST 1000 RESOURCE_LOCK jack-stream)
  elseif(test MATCHES "(@waiting@)")
    set_tests_properties("${test}" PROPERTIES LABELS realtime COST 1000)
  elseif(test MATCHES "^(@long@)$")
    set_tests_properties("${test}" PROPERTIES COST 500)
  elseif(NOT "@others@" STREQUAL "")
    set_tests_properties("${test}" PROPERTIES @others@)
  endif()
endforeach()
]==] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
