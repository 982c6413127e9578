#!/usr/bin/env bash
# The file writer, engine, settings, ordering and exchange suites and the
# widget suites of the grid, the table windows and the order window, built and
# run with AddressSanitizer and UndefinedBehaviorSanitizer (the "sanitize" preset;
# line tables only, -g1, which is all the reports need and builds a quarter faster).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
status=0
for suite in files/files_tests tables/tables_tests config/config_tests ordering/ordering_tests exchange/exchange_tests \
    grid/grid_tests windows/windows_tests ordering/order_window_tests; do
  echo "== sanitized: $suite"
  build-sanitize/tests/$suite --gtest_brief=1 || status=1
done
exit $status
