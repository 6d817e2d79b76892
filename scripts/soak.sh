#!/usr/bin/env bash
# Runs the tests as a busy CI host does, to find the ones that pass only on a quiet machine or in
# one order. Not part of CI: each journey run takes some 20-25 minutes on the loaded cores, so the
# default ten runs take about four hours.
#
#   scripts/soak.sh [RUNS]
#
# 1. Builds what is out of date.
# 2. Runs the journey program RUNS times (default 10) on two cores that it shares with two busy
#    loops, a compiler compiling over and over and the other test programs, each on an X server of
#    its own: busy loops alone leave the program's event loop quiet enough to hide what a mixed
#    load shows.
# 3. Runs every test once as ctest does, each program's tests shuffled, under each of a few fixed
#    seeds, so that a test that depends on what an earlier one left behind fails the same way every
#    time.
#
# OC_SOAK_CORES (default 0,1) picks the two cores, OC_SOAK_SEEDS (default "1 2 3") the seeds. A run
# that hangs is stopped after the time ctest gives a test program and counts as failed; where gdb is
# at hand, the stacks of its threads go to its log first.
# Logs go to <build>/Testing/soak/; the figures are printed at the end, and the exit status is 0
# only when every run passed.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${OC_BUILD_DIR:-$here/build}
runs=${1:-10}
cores=${OC_SOAK_CORES:-0,1}
seeds=${OC_SOAK_SEEDS:-1 2 3}
display="$here/tests/support/on_own_display.sh"
logs="$build/Testing/soak"
limit=900
export GDK_BACKEND=x11 NO_AT_BRIDGE=1

bash "$here/scripts/build.sh" || exit 1
rm -rf "$logs"
mkdir -p "$logs"

load=()
stop_load() {
  # A piece stopped the moment it started may not have its group yet: then it is stopped alone,
  # before it makes one.
  for pid in "${load[@]}"; do
    kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null
  done
  for pid in "${load[@]}"; do
    wait "$pid" 2>/dev/null
  done
  load=()
}
trap stop_load EXIT

# Each piece of load runs in a process group of its own, so that stopping it ends its children.
start_load() {
  setsid taskset -c "$cores" bash -c "$1" >/dev/null 2>&1 &
  load+=($!)
}

mapfile -t programs < <(find "$build/bin" -maxdepth 1 -name 'test_*' -type f -perm -u+x | sort)
start_load 'while :; do :; done'
start_load 'while :; do :; done'
# A compiler at work: the toolkit's headers, as every file of the program includes them.
start_load "while :; do echo '#include <wx/wx.h>' | c++ \$(wx-config --cxxflags) -O2 -x c++ -c -o /dev/null -; done"
# The other GUI test programs, round and round in two lines, each program on its own X server.
others=()
for program in "${programs[@]}"; do
  case $(basename "$program") in
    test_app_journeys) ;;
    test_app_*) others+=("$program") ;;
  esac
done
start_load "while :; do for p in ${others[*]}; do '$display' \$p; done; done"
start_load "while :; do for p in $(printf '%s\n' "${others[@]}" | tac | tr '\n' ' '); do '$display' \$p; done; done"

# A program that ctest runs in parts is run here in the same parts, each within the same limit.
parts_of() {
  local count
  count=$(cd "$build" && ctest -N -R "^app_${1#test_app_}_part[0-9]+\$" | grep -c 'Test *#')
  echo $((count > 0 ? count : 1))
}

# The processes below `pid`, one per line.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# Writes where every thread of each test program below `pid` waits, when gdb is at hand: a run
# that hangs once in fifty tells nothing otherwise.
stacks_below() {
  command -v gdb >/dev/null || return 0
  local pid
  for pid in $(descendants "$1"); do
    case $(ps -o comm= -p "$pid") in
      test_*)
        echo "=== still running after $((limit - 30)) s: the threads of $(ps -o args= -p "$pid")"
        gdb -p "$pid" -batch -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)'
        ;;
    esac
  done
}

# Runs a command within the limit, appending its output to `log`; one that is still running shortly
# before the limit has its stacks written there first.
run_limited() {
  local log=$1
  shift
  timeout "$limit" "$@" >>"$log" 2>&1 &
  local runner=$!
  (
    for _ in $(seq $((limit - 30))); do
      kill -0 "$runner" 2>/dev/null || exit 0
      sleep 1
    done
    stacks_below "$runner" >>"$log"
  ) &
  local watchdog=$!
  wait "$runner"
  local status=$?
  wait "$watchdog"
  return $status
}

# Runs every part of a test program in turn, appending to one log; false when any part failed.
run_parts() {
  local program=$1 log=$2
  shift 2
  local parts part failed=0
  parts=$(parts_of "$(basename "$program")")
  : >"$log"
  for part in $(seq 0 $((parts - 1))); do
    GTEST_TOTAL_SHARDS=$parts GTEST_SHARD_INDEX=$part run_limited "$log" "$@" "$display" "$program" || failed=1
  done
  return $failed
}

passed=0
for run in $(seq "$runs"); do
  log="$logs/journeys-$run.log"
  if run_parts "$build/bin/test_app_journeys" "$log" taskset -c "$cores"; then
    passed=$((passed + 1))
    echo "journeys run $run: passed"
  else
    echo "journeys run $run: FAILED, see $log"
    grep -E '^\[  FAILED  \]' "$log" | sort -u
  fi
done
stop_load

# The shuffled runs: every test as ctest runs it (its part, screen, window manager and limit), with
# each program's tests in the seed's order, three programs at a time as the machine allows.
shuffled_total=0
shuffled_failed=0
for seed in $seeds; do
  log="$logs/shuffled-seed$seed.log"
  shuffled_total=$((shuffled_total + 1))
  if (cd "$build" && GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$seed ctest --output-on-failure \
      --parallel "${OC_SOAK_JOBS:-3}" >"$log" 2>&1); then
    echo "PASS seed $seed"
  else
    shuffled_failed=$((shuffled_failed + 1))
    echo "FAIL seed $seed, see $log"
    grep -E '^\[  FAILED  \] [A-Z]|\*\*\*(Failed|Timeout)' "$log" | sort -u
  fi
done

echo "journeys under load: $passed of $runs runs passed"
echo "shuffled test runs (seeds $seeds): $((shuffled_total - shuffled_failed)) of $shuffled_total passed"
[ "$passed" -eq "$runs" ] && [ "$shuffled_failed" -eq 0 ]
