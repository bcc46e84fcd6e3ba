#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan, in build-fuzz/)
# and runs them one at a time at the lowest priority, each from its seeds in
# fuzz/corpus/NAME/ (new inputs go to build-fuzz/fuzz-corpus/NAME/, findings
# to build-fuzz/fuzz-findings/). Exits non-zero when any target finds a
# crash, a hang, a leak or an out-of-memory.
#
#   fuzz/run.sh [--seconds N] [TARGET...]   each target for N seconds (default 20; CI)
#   fuzz/run.sh --runs N [TARGET...]        each target for N executions (the long campaign:
#                                           fuzz/campaign.sh); with --seconds too, whichever comes first
#   fuzz/run.sh --list                      the targets
#
# A summary line per target (executions, coverage, result) is printed at the
# end and kept in build-fuzz/fuzz-summary.txt.
set -euo pipefail
# The whole script is one function, read before it runs: editing the file
# during a long campaign does not disturb it.
main() {
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="$root/build-fuzz"

seconds=""
runs=""
targets=()
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --list) sed -n 's/^velmora_fuzz_target(\([a-z0-9_]*\).*/\1/p' "$here/CMakeLists.txt"; exit 0 ;;
    -*) echo "usage: $0 [--seconds N | --runs N] [TARGET...] | --list" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
((${#targets[@]})) || mapfile -t targets < <("$0" --list)

"$root/velmora.sh" setup
launch=()
command -v ccache >/dev/null &&
  launch=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launch[@]}" \
  -DVELMORA_FUZZ=ON -DVELMORA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice -n 19 cmake --build "$build" --target fuzz

# Targets that run whole programs: a program ended by its exit leaves what
# it allocated behind, as a DOS program does, so leaks are not findings there.
declare -A extra=(
  [config_shows]="-detect_leaks=0"
  [config_settings]="-detect_leaks=0"
  [cmdline_velmora4]="-detect_leaks=0"
  [cmdline_vm4menus]="-detect_leaks=0"
  [cmdline_melodrix]="-detect_leaks=0"
)

failed=0
summary="$build/fuzz-summary.txt"
: >"$summary"
for t in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$t"
  [ -x "$exe" ] || { echo "fuzz: no target $t" >&2; exit 2; }
  work="$build/fuzz-corpus/$t"
  findings="$build/fuzz-findings/$t"
  log="$build/fuzz-logs/$t.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  args=(-timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/")
  [ -n "$runs" ] && args+=(-runs="$runs")
  [ -n "$seconds" ] && args+=(-max_total_time="$seconds")
  [ -n "$runs$seconds" ] || args+=(-max_total_time=20)
  [ -f "$here/dict/$t.dict" ] && args+=(-dict="$here/dict/$t.dict")
  # shellcheck disable=SC2206
  args+=(${extra[$t]:-})
  echo "fuzz: $t"
  status=0
  ASAN_OPTIONS="abort_on_error=1:detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    nice -n 19 "$exe" "${args[@]}" "$work" "$here/corpus/$t" >"$log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  if ((status == 0)); then result="no finding"; else result="FINDING (exit $status), see $log"; failed=1; fi
  printf '%-18s executions %-10s cov %-6s %s\n' "$t" "${execs:-?}" "${cov:-?}" "$result" | tee -a "$summary"
  ((status == 0)) || grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 >&2 || true
done
echo "fuzz: summary in $summary"
return "$failed"
}
main "$@"
exit $?
