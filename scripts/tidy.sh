#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy on the C++ files changed since the
# merge base with main (on main itself: since the last commit's first parent),
# a changed header bringing in the .cpp of the same name. The whole tree takes
# about 25 minutes of two cores, too long for every CI run; `--all` does it.
# Needs a configured build (compile_commands.json) with its generated sources.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KX_BUILD_DIR:-build}
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure first)"; exit 1; }
if [ "${1:-}" = "--all" ]; then
  files=$(git ls-files '*.cpp')
else
  main=$(git rev-parse --verify -q origin/main || git rev-parse --verify -q main || true)
  base=${KX_TIDY_BASE:-}
  if [ -z "$base" ] && [ -n "$main" ]; then
    base=$(git merge-base HEAD "$main")
  fi
  if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
    base=$(git rev-parse -q --verify HEAD^ || true)
  fi
  [ -n "$base" ] || { echo "tidy: no commit to compare with"; exit 0; }
  files=$(git diff --name-only --diff-filter=AMR "$base" HEAD -- '*.cpp' '*.h' | while read -r f; do
    case "$f" in
      *.h) [ -f "${f%.h}.cpp" ] && echo "${f%.h}.cpp" ;;
      *) echo "$f" ;;
    esac
  done | sort -u)
fi
# Only what the build compiles (fuzz targets, for one, are built by clang alone).
files=$(for f in $files; do grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done || true)
if [ -z "$files" ]; then
  echo "tidy: no C++ file to check"
  exit 0
fi
count=$(echo "$files" | wc -w)
# About 10 s of one core a file: more than KX_TIDY_MAX_FILES (default 60) would
# stretch CI past its half hour, so the rest is left to `--all` and said so.
max=${KX_TIDY_MAX_FILES:-60}
if [ "$count" -gt "$max" ]; then
  echo "tidy: $count files changed, checking the first $max (scripts/tidy.sh --all checks every file)"
  files=$(echo "$files" | head -n "$max")
fi
echo "tidy: $(echo "$files" | wc -w) file(s)"
# -warnings-as-errors: a finding fails CI like a compiler warning does.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
echo "$files" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' >"$log" 2>&1 || status=1
grep -v "warnings generated\|Suppressed .* warnings\|Use -header-filter\|^$" "$log" || true
[ $status -eq 0 ] && echo "tidy: clean"
exit $status
