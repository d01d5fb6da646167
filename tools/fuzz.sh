#!/usr/bin/env bash
# Builds and runs the libFuzzer targets of tests/fuzz (clang-14, AddressSanitizer, UBSan), each for a
# fixed time, several at once, and reports per target what it did: executions, coverage (libFuzzer's
# "cov" edges and "ft" features), the inputs it kept, its slowest input, and its findings (crash-,
# leak-, timeout- and oom- inputs, in <build>/fuzz-work/<target>/).
#
#   tools/fuzz.sh [--time SECONDS] [--jobs N] [--build DIR] [--no-build] [--ci] [target ...]
#
# A run by hand (default an hour per target, six at once) keeps what each target learnt in
# <build>/fuzz-work/<target>/corpus and starts from it next time; the seeds and regression inputs of
# tests/fuzz/corpus/<target>/ are read too and never written. --ci (what ./setup.sh test runs) gives
# every target 20 seconds from a fresh start and fails when any target found anything.
# Targets are named without their "fuzz_" prefix (load_bin, sync, ...); none named: all of them.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=3600
jobs=6
build=build-fuzz
compile=1
ci=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --no-build) compile=0; shift ;;
    --ci) ci=1; seconds=20; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

if [ "$compile" = 1 ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELLUMO_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
  cmake --build "$build" -j "$(nproc)" --target fuzz_targets >/dev/null
fi
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$binary" | sed 's/^fuzz_//')"); done
fi

# The dictionary of a target's tokens, where one helps.
dictionary() {
  case "$1" in
    load_xml|old_xml|merge) echo tests/fuzz/dict/elements_xml.dict ;;
    append_queue|import_tagged) echo tests/fuzz/dict/queue.dict ;;
    import_qa|import_tsv|import_csv) echo tests/fuzz/dict/import_text.dict ;;
    http_get) echo tests/fuzz/dict/http.dict ;;
  esac
}
# Inputs reach past the store's 8191-byte texts; the training files are small.
max_len() {
  case "$1" in
    weights) echo 1024 ;;
    user_cases) echo 4096 ;;
    *) echo 20000 ;;
  esac
}

work="$build/fuzz-work"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
  local name=$1 dir="$work/$1"
  [ "$ci" = 1 ] && rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/artifacts" "tests/fuzz/corpus/$name"
  # An input takes milliseconds; a minute is a hang even on a machine that other work slows down.
  local options=(-max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len="$(max_len "$name")"
                 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/artifacts/")
  local dict
  dict=$(dictionary "$name")
  [ -n "$dict" ] && options+=(-dict="$dict")
  local start=$SECONDS
  "$build/fuzz/fuzz_$name" "${options[@]}" "$dir/corpus" "tests/fuzz/corpus/$name" >"$dir/log" 2>&1 || true
  echo $((SECONDS - start)) >"$dir/seconds"
}

echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at once (logs and findings: $work/)"
for name in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$name" ] || { echo "no target fuzz_$name in $build/fuzz" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$name" &
done
wait

# The report: libFuzzer's final statistics and its last coverage line. Written to the file first and
# shown after, because a block piped into tee runs in a subshell and its status would never reach us.
status=0
report="$work/report.txt"
{
  printf "%-16s %8s %12s %9s %7s %7s %7s %8s  %s\n" target seconds executions exec/s cov ft inputs slowest \
    findings
  for name in "${targets[@]}"; do
    log="$work/$name/log"
    final_stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
    last=$(grep -E '^#[0-9]+.*(cov|DONE)' "$log" | tail -n 1 || true)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    kept=$(find "$work/$name/corpus" -type f | wc -l)
    findings=$(find "$work/$name/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
                 -o -name 'oom-*' \) | wc -l)
    [ -n "$(final_stat number_of_executed_units)" ] || findings="$findings (no final statistics: see $log)"
    printf "%-16s %8s %12s %9s %7s %7s %7s %7ss  %s\n" "$name" "$(cat "$work/$name/seconds")" \
      "$(final_stat number_of_executed_units)" "$(final_stat average_exec_per_sec)" "${cov:-?}" "${ft:-?}" "$kept" \
      "$(final_stat slowest_unit_time_sec)" "$findings"
    [ "$findings" = 0 ] || status=1
  done
} >"$report"
cat "$report"
if [ "$status" != 0 ]; then
  echo "findings: see the artifacts and logs above; replay one with $build/fuzz/fuzz_<target> <file>"
  for name in "${targets[@]}"; do
    grep -hE "tellumo fuzz check failed|^SUMMARY|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error" \
      "$work/$name/log" 2>/dev/null | head -n 5 | sed "s/^/  $name: /"
  done
fi
exit $status
