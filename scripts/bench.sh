#!/usr/bin/env bash
# The benchmark command: builds the benchmarks optimised and runs each one.
# Each benchmark prints its times and the ratios it is judged by, each
# against a reference measured in the same run; a line "ratio ... ok" or
# "ratio ... FAIL" is a judged ratio, and a ratio whose benchmarks did not
# run is a FAIL. At the end, one summary line per program: its judged
# ratios and how many are ok.
#   scripts/bench.sh [NAME_FILTER [BENCHMARK_FLAGS...]]
# Exit status 0 when every program passed (each judged ratio ok, none
# unmeasured), 1 otherwise. Benchmark flags such as --benchmark_filter go to
# every program run; a ratio they leave out is reported as not judged.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

BUILD="${ZX_BENCH_BUILD:-$ZX_ROOT/build-bench}"
zx_install_packages
zx_configure "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$(zx_jobs)"
name="${1:-}"
[ $# -gt 0 ] && shift
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
status=0
summary=()
for b in "$BUILD"/bench/*_bench; do
  [ -x "$b" ] || continue
  program="$(basename "$b")"
  case "$program" in *"$name"*) ;; *) continue ;; esac
  echo "== $program"
  rc=0
  "$b" "$@" 2>&1 | tee "$logs/$program.log" || rc=$?
  judged=$(grep -cE '^ratio .* (ok|FAIL)$' "$logs/$program.log" || true)
  ok=$(grep -cE '^ratio .* ok$' "$logs/$program.log" || true)
  line="$(printf '%-18s %2d judged ratios, %2d ok' "$program:" "$judged" "$ok")"
  if [ "$rc" -ne 0 ] || [ "$ok" -ne "$judged" ]; then
    status=1
    line="$line, FAIL (exit status $rc)"
  fi
  summary+=("$line")
done
echo "== summary"
if [ ${#summary[@]} -eq 0 ]; then
  echo "no benchmark program matches '$name'"
  exit 1
fi
printf '%s\n' "${summary[@]}"
exit $status
