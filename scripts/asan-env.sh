# Sourced by scripts/test.sh and scripts/flaky.sh: how the sanitizer build's
# tests run. Any finding stops the program that made it, with its stack.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# What the libraries under the programs leak is theirs, not ours.
export LSAN_OPTIONS="print_suppressions=0:suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/support/third_party.lsan"
# The whole updates on the real time constants prove timing, not memory: the
# plain build runs them (cmake/TestSchedule.cmake labels them). The fuzzers
# run in a ctest run of their own, two at a time.
asan_tests=(-LE 'realtime|fuzz')
asan_fuzzers=(-L fuzz)
