#!/usr/bin/env bash
# Whole-process CPU (all threads) of each program in its default window under an Xvfb of its own:
# utime + stime from /proc/PID/stat over SECONDS after a settling second, as % of one core; and
# how often its threads woke, from the timeslices of /proc/PID/task/*/schedstat.
#   bench/window/measure_cpu.sh BIN_DIR (e.g. build/bin) [SECONDS] [-- PROGRAM OPTIONS...]
# PROGRAMS="noise3d" (say) measures only those; noise3d paused:
#   PROGRAMS=noise3d bench/window/measure_cpu.sh build/bin 10 -- --script bench/window/pause_noise3d.txt
# A program that writes errors has them shown; one that ends before it is measured stops the run.
set -euo pipefail
usage() {
  echo "usage: $0 BIN_DIR [SECONDS] [-- PROGRAM OPTIONS...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
bin=$1; shift
seconds=10
if [ $# -gt 0 ] && [ "$1" != "--" ]; then seconds=$1; shift; fi
[ "${1:-}" = "--" ] && shift
extra=("$@")
[[ $seconds =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "SECONDS must be a number of seconds, not '$seconds'" >&2; usage; }
read -r -a programs <<<"${PROGRAMS:-diffcomp diffvar laplace wave100 wave320 noise3d}"
missing=0
for p in "${programs[@]}"; do
  [ -x "$bin/$p" ] || { echo "no program $bin/$p (build it first, e.g. cmake --build --preset release)" >&2; missing=1; }
done
[ $missing -eq 0 ] || exit 1
command -v Xvfb >/dev/null || { echo "no Xvfb: nothing measured" >&2; exit 0; }

work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
number=
read -r number <"$work/display" || true
[ -n "$number" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.err" >&2; exit 1; }
export DISPLAY=:$number
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
slices() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $3 } END { print n + 0 }'; }
# Says why program $1 (process $2) ended before it was measured, with what it wrote on stderr.
ended() {
  local status=0
  wait "$2" || status=$?
  echo "$1 ended (status $status) before it was measured:" >&2
  cat "$work/$1.err" >&2
  exit 1
}
for p in "${programs[@]}"; do
  "$bin/$p" ${extra[@]+"${extra[@]}"} >/dev/null 2>"$work/$p.err" &
  pid=$!
  sleep 1.5
  kill -0 $pid 2>/dev/null || ended "$p" $pid
  a=$(ticks $pid); wa=$(slices $pid); t0=$(date +%s.%N)
  sleep "$seconds"
  kill -0 $pid 2>/dev/null || ended "$p" $pid
  b=$(ticks $pid); wb=$(slices $pid); t1=$(date +%s.%N)
  threads=$(ls /proc/$pid/task | wc -l)
  kill $pid; wait $pid 2>/dev/null || true
  awk -v p=$p -v a=$a -v b=$b -v wa=$wa -v wb=$wb -v t0=$t0 -v t1=$t1 -v hz=$hz -v th=$threads \
    'BEGIN { printf "%-9s %5.1f %% of a core, %5.0f wake-ups a second  (%d threads)\n", p,
             100 * (b - a) / hz / (t1 - t0), (wb - wa) / (t1 - t0), th }'
  if [ -s "$work/$p.err" ]; then
    echo "$p wrote on stderr:" >&2
    sed 's/^/  /' "$work/$p.err" >&2
  fi
done
