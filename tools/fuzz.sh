#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for a fixed time on its seed corpus.
#
#   tools/fuzz.sh [seconds per target, default 30] [target ...]
#
# TARVIK_FUZZ_FLAGS adds libFuzzer flags to every run: "-fork=1 -ignore_crashes=1" keeps fuzzing
# past a finding, for the whole time, and keeps every reproducer.
# Targets: ini scene sceneedit bmp tga jpeg (all by default). New inputs go to
# build-fuzz/corpus/<target>; the committed seeds in tests/fuzz/corpus/<target> are only read.
# Memory is bounded at 512 MB (ASan's quarantine kept small so that the bound measures the
# program, not the sanitizer). A crash, a leak, a timeout or running out of memory fails the run;
# the reproducer is kept under build-fuzz/findings/ and named in the output. Rerun one with:
# build-fuzz/fuzz/<target>_fuzz <reproducer>
set -uo pipefail

seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(ini scene sceneedit bmp tga jpeg)
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build-fuzz

# One build at a time: two runs may be started side by side.
mkdir -p "$build"
(
  flock 9
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_FUZZ=ON -DTARVIK_GUI=OFF -DTARVIK_TESTS=OFF -DTARVIK_BENCH=OFF >/dev/null &&
    cmake --build "$build" -j2 --target "${targets[@]/%/_fuzz}" >/dev/null
) 9>"$build/.build-lock" || exit 1

# Longest input per target: scene files carry a texture or the edits' bytes after them.
max_len() {
  case $1 in
    ini | scene | sceneedit) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

run_target() {
  local target=$1
  shift
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=64 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "$build/fuzz/${target}_fuzz" "$@"
}

read -r -a extra_flags <<<"${TARVIK_FUZZ_FLAGS:-}"
failed=()
for target in "${targets[@]}"; do
  work=$build/corpus/$target
  findings=$build/findings/$target
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  log=$build/findings/$target.log
  echo "== $target: ${seconds}s"
  (cd "$findings" && run_target "$target" -max_total_time="$seconds" -rss_limit_mb=512 \
    -timeout=10 -max_len="$(max_len "$target")" -print_final_stats=1 "${extra_flags[@]}" \
    "$work" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1)
  status=$?
  # A run that kept going past its findings still fails for them.
  if ((status == 0)) && compgen -G "$findings/crash-*" >/dev/null; then status=1; fi
  # A plain run's pulses and final counts, or a forked run's lines per job.
  grep -E "^#[0-9]+(.*(DONE|pulse)|: cov)|stat::(number_of_executed_units|average_exec_per_sec|peak_rss)" \
    "$log" | tail -4
  if ((status != 0)); then
    failed+=("$target")
    echo "FAILED: $target (exit $status), log $log"
    grep -m3 -E "ERROR|FAULT|runtime error|SUMMARY" "$log" | sed 's/^/  /'
    shown=0
    for reproducer in "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* \
      "$findings"/oom-* "$findings"/slow-unit-*; do
      [ -e "$reproducer" ] || continue
      if ((shown++ < 20)); then
        echo "  reproducer: $reproducer"
        # What the target says of it, which a forked run's log leaves out.
        [[ $reproducer == */crash-* ]] && run_target "$target" "$reproducer" 2>&1 |
          grep -a -m1 -E "FAULT|ERROR: [A-Z]|runtime error" | cut -c1-300 | sed 's/^/    /'
      fi
    done
    ((shown > 20)) && echo "  and $((shown - 20)) reproducers more"
  fi
done

if ((${#failed[@]})); then
  echo "Fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "Fuzzing passed: ${targets[*]}"
