#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build, each in a process of its own,
# all at once, and fails when any of them finds something.
#   run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
# Each target grows its corpus in BUILD_DIR/fuzz-runs/TARGET/corpus (kept from
# run to run) from the seeds in tests/fuzz/corpus/TARGET; a finding lands in
# BUILD_DIR/fuzz-runs/TARGET/ as crash-*, leak-*, timeout-* or oom-*, and the
# run's log is BUILD_DIR/fuzz-runs/TARGET/log.
# FUZZ_OPTIONS adds libFuzzer options to every run; for a long run that goes
# on past findings: FUZZ_OPTIONS="-fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1".
# CHECKS_ONLY names the picture targets that stop after the structure checks.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/tests/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("${f##*/fuzz_}"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/../lsan.supp:print_suppressions=0}
export G_SLICE=${G_SLICE:-always-malloc}  # a block per GObject, as lsan.supp expects

# "N executions, cov: C ft: F" from the last status line of a log.
summary() {
  grep -E '^#[0-9]+:?[[:space:]].*cov: [0-9]+ ft: [0-9]+' "$1" | tail -1 |
    sed -E 's/^#([0-9]+):?[[:space:]].*(cov: [0-9]+ ft: [0-9]+).*/\1 executions, \2/'
}

# A picture target whose system decoder keeps failing inside the fuzzer on
# inputs the checks let through finds nothing else: name it here (the
# library itself runs the decoders in a process of their own).
CHECKS_ONLY=${CHECKS_ONLY-}

# Targets that reach fontconfig (text laid out, fonts embedded): lsan.supp
# names functions, and fontconfig's frames have no frame pointers, so their
# allocations need whole stacks. Slow (a sixth of the executions), so only there.
WHOLE_STACKS=${WHOLE_STACKS-picture_wmf saved_report_export}

declare -A pids
for target in "${targets[@]}"; do
  only=0
  [[ " $CHECKS_ONLY " == *" $target "* ]] && only=1
  fuzzer=$build/tests/fuzz/fuzz_$target
  [ -x "$fuzzer" ] || { echo "no fuzz target $target in $build"; exit 2; }
  run=$build/fuzz-runs/$target
  mkdir -p "$run/corpus"
  touch "$run/started"  # findings of this run are the files newer than it
  inputs=("$run/corpus" "$here/corpus/$target")
  [ -d "$here/regressions/$target" ] && inputs+=("$here/regressions/$target")
  # -timeout: a single input that takes this long is a hang; -rss_limit_mb: a
  # process this large is an allocation the input should not have caused.
  options=$ASAN_OPTIONS
  [[ " $WHOLE_STACKS " == *" $target "* ]] && options+=:fast_unwind_on_malloc=0
  (cd "$run" && ASAN_OPTIONS=$options KOLVEX_FUZZ_CHECKS_ONLY=$only exec "$fuzzer" -max_total_time="$seconds" \
     -timeout=10 -rss_limit_mb=1536 -malloc_limit_mb=768 -print_final_stats=1 \
     -artifact_prefix="$run/" ${FUZZ_OPTIONS:-} "${inputs[@]}" >"$run/log" 2>&1) &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  run=$build/fuzz-runs/$target
  wait "${pids[$target]}"
  status=$?
  # With -ignore_crashes and the like a run goes on, and may end well, past findings.
  found=$(find "$run" -maxdepth 1 -newer "$run/started" \( -name 'crash-*' -o -name 'leak-*' \
          -o -name 'oom-*' -o -name 'timeout-*' \) | wc -l)
  if [ "$status" -eq 0 ] && [ "$found" -eq 0 ]; then
    echo "fuzz $target: ok, $(summary "$run/log")"
  else
    failed=1
    echo "fuzz $target: FOUND SOMETHING ($found files), $(summary "$run/log") (log: $run/log)"
    grep -E 'ERROR: |SUMMARY: |property broken|Test unit written' "$run/log" | head -8 | sed 's/^/  /'
  fi
done
exit $failed
