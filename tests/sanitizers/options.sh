# Options of the sanitizer runtimes for every instrumented program (unit
# tests, fuzz targets); sourced by scripts/sanitizers.sh and fuzz/run.sh.
# UndefinedBehaviorSanitizer's checks are compiled recoverable only so that
# ubsan.supp can apply: halt_on_error makes every other report fatal.
supp=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS="detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
unset supp
