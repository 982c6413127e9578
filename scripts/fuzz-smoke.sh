#!/usr/bin/env bash
# A short run of each libFuzzer target over its corpus (fuzz/README.md): a
# minute each by default (KX_FUZZ_SECONDS), built with clang in build-fuzz.
# New inputs go to a scratch folder, never into the tree; a failing input is
# kept in build-fuzz/artifacts/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${KX_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKX_FUZZ=ON -DKX_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_dbf fuzz_mdx fuzz_expr
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build-fuzz/artifacts
# The targets run side by side: a minute of wall time for all three.
run() {
  local target=$1
  mkdir -p "$scratch/$target"
  build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/artifacts/$target-" -print_final_stats=1 \
    "$scratch/$target" "fuzz/corpus/$target" >"$scratch/$target.log" 2>&1
}
declare -A pids
for target in dbf mdx expr; do
  run "$target" &
  pids[$target]=$!
done
status=0
for target in dbf mdx expr; do
  echo "== fuzz_$target: ${seconds} s"
  if ! wait "${pids[$target]}"; then
    tail -n 40 "$scratch/$target.log"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$scratch/$target.log" || true
done
exit $status
