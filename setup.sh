#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine (as root) and for CI.
#   ./setup.sh run    install what is missing, build, start the program
#   ./setup.sh test   install what is missing, build (plain and ASan+UBSan), run every test, then
#                     run every fuzz target for 20 s (clang-14 with libFuzzer, build-fuzz/; tools/fuzz.sh)
set -euo pipefail
cd "$(dirname "$0")"
mode=${1:-run}
shift || true

# libxtst6: the GUI tests click through the X server's XTEST extension.
packages=(cmake g++ make pkg-config libfox-1.6-dev zlib1g-dev libminizip-dev libgtest-dev
          xvfb xauth libxtst6 unzip tzdata)
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
[ "$mode" = test ] && packages+=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  run)
    build build
    exec ./build/tellumo "$@"
    ;;
  test)
    build build
    build build-asan -DTELLUMO_SANITIZE=ON
    build build-fuzz -DTELLUMO_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
    status=0
    failed=()
    for dir in build build-asan; do
      echo "== tests in $dir"
      # GUI tests start an X server of their own per process (tests/support/own_display.sh).
      # A test that fails is run once more, so that a machine's hiccup does not fail the whole run;
      # the first failure stays in the log and is named again at the end.
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2 \
        | tee "$dir/ctest.log" || { status=1; failed+=("$dir"); }
    done
    echo "== fuzz targets in build-fuzz"
    tools/fuzz.sh --ci --no-build --build build-fuzz || status=1
    # Repeated last, so that a log cut to its tail still names what failed.
    for dir in build build-asan; do
      retried=$(grep -E '^ *[0-9/]* *Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)' "$dir/ctest.log" || true)
      if [ -n "$retried" ]; then
        echo "== tests that failed once in $dir"
        echo "$retried"
      fi
    done
    for dir in "${failed[@]}"; do
      echo "== tests that failed twice in $dir"
      sed 's/^/  /' "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
    done
    exit $status
    ;;
  *)
    echo "usage: $0 run|test [program arguments]" >&2
    exit 2
    ;;
esac
