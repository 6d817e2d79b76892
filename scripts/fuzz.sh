#!/usr/bin/env bash
# Fuzzes every reader of outside files: bash scripts/fuzz.sh [--memory] [seconds] [format...]
# Installs clang and libFuzzer, builds the fuzz targets with AddressSanitizer and UBSan in their own
# build folder (default build-fuzz/), and runs each target for the given time (default 300 s), at
# most OC_FUZZ_PARALLEL (default 2) at a time. Not part of CI. The exit status is 1 when a run left
# a finding.
#
# --memory lifts the ceiling on single allocations: a file may ask for any block, as on a machine
# whose kernel overcommits, and a run whose resident memory passes OC_FUZZ_RSS_MB (default 2048)
# is the finding. The targets take the process to have half of that bound (the rest is the
# sanitizer's), so a reader must refuse what would not fit before it allocates.
#
# Each target starts from the seeds under tests/fuzz/seeds/<format>/ (files the tests make) and the
# findings kept under tests/corpus/<format>/, and grows a working corpus in <build>/corpus/<format>/.
# Inputs that crash, hang (over 10 s; 60 s with --memory) or run out of memory land in
# <build>/findings/<format>/; the log of each run is <build>/logs/<format>.log. Inputs that are
# merely slow (over OC_FUZZ_SLOW_S seconds, default 5; 20 with --memory, well below the hang limit)
# land in <build>/slow/<format>/ and are reported apart: worth a look, but no finding.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${OC_FUZZ_BUILD_DIR:-$here/build-fuzz}
mode=ceiling
if [ "${1:-}" = "--memory" ]; then
  mode=memory
  shift
fi
seconds=${1:-300}
shift || true
formats=("$@")
[ ${#formats[@]} -gt 0 ] || formats=(jpeg png tiff bmp oci project package imagemap template rle profile cameras)

# --- what the build and the runs need -------------------------------------------------------------
bash "$here/scripts/setup.sh"
packages=(clang libclang-rt-14-dev libfuzzer-14-dev xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# --- the targets ----------------------------------------------------------------------------------
# Light optimisation and line tables only: quicker to build, and enough for the sanitizers' stacks.
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DOC_FUZZ=ON -DOC_BUILD_TESTS=OFF >/dev/null
# The build runs the picture converter, which leaks by design of a short-lived tool.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" --target oc_fuzz_targets --parallel "${OC_JOBS:-$(nproc)}"

# --- the runs -------------------------------------------------------------------------------------
# By default the process gets an allocation ceiling: a block over 512 MB is refused as on a
# machine short of memory, and the program must meet the refusal with its own message. Its "Out of
# memory!" stop, a crash, a leak or more than 2 GB in use is a fault; libFuzzer's own check of
# single blocks is set above the ceiling so that it never speaks first.
rss=${OC_FUZZ_RSS_MB:-2048}
if [ "$mode" = memory ]; then
  # Blocks beyond what the sanitizer's allocator can map still come back empty, as from an
  # exhausted system; libFuzzer's own check of single blocks is set far out of reach.
  export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:handle_abort=1"
  # A picture of up to half the bound is legitimate, and filling it under the sanitizer on a
  # loaded machine takes longer than the default mode's pictures.
  limits=(-rss_limit_mb="$rss" -malloc_limit_mb=$((1 << 30)) -timeout=60 -report_slow_units="${OC_FUZZ_SLOW_S:-20}")
else
  export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=512:handle_abort=1"
  limits=(-rss_limit_mb=2048 -malloc_limit_mb=4096 -timeout=10 -report_slow_units="${OC_FUZZ_SLOW_S:-5}")
fi
export LSAN_OPTIONS="suppressions=$here/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1

run_one() {
  local format=$1
  local corpus="$build/corpus/$format" findings="$build/findings/$format" log="$build/logs/$format.log"
  local slow="$build/slow/$format"
  # Findings and logs are this run's; what was mended is kept under tests/corpus/.
  rm -rf "$findings" "$slow" "$log"
  mkdir -p "$corpus" "$findings" "$slow" "$build/logs"
  local seeds=()
  for extra in "$here/tests/fuzz/seeds/$format" "$here/tests/corpus/$format"; do
    [ -d "$extra" ] && seeds+=("$extra")
  done
  # A child process fuzzes at a time: a finding is kept and the run goes on for its whole time.
  nice xvfb-run -a -s "-screen 0 640x480x24" "$build/bin/fuzz_$format" "$corpus" "${seeds[@]}" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    "${limits[@]}" -max_total_time="$seconds" -close_fd_mask=2 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || true
  # A slow input is no fault of its own: it goes apart from the crashes, hangs and memory.
  find "$findings" -maxdepth 1 -type f -name 'slow-unit-*' -exec mv -t "$slow" {} +
}

report_one() {
  local format=$1 log="$build/logs/$1.log"
  local runs
  runs=$(grep -o '^#[0-9]*:' "$log" | tr -d '#:' | tail -1 || true)
  printf '%-10s executions %-10s corpus %-6s findings %-4s slow %s\n' "$format" "${runs:-?}" \
    "$(find "$build/corpus/$format" -type f | wc -l)" "$(find "$build/findings/$format" -type f | wc -l)" \
    "$(find "$build/slow/$format" -type f | wc -l)"
}

parallel=${OC_FUZZ_PARALLEL:-2}
for format in "${formats[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  echo "fuzzing $format for $seconds s"
  run_one "$format" &
  # xvfb-run -a picks a free display: starts a moment apart do not race for the same one.
  sleep 5
done
wait

echo "--- results ($mode)"
status=0
for format in "${formats[@]}"; do
  report_one "$format"
  [ -z "$(find "$build/findings/$format" -type f)" ] || status=1
done
exit $status
