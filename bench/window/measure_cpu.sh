#!/usr/bin/env bash
# Whole-process CPU (all threads) of each program in its default window under an Xvfb of its own:
# utime + stime from /proc/PID/stat over SECONDS after a settling second, as % of one core; and
# how often its threads woke, from the timeslices of /proc/PID/task/*/schedstat.
#   bench/window/measure_cpu.sh BIN_DIR (e.g. build/bin) [SECONDS] [-- PROGRAM OPTIONS...]
# PROGRAMS="noise3d" (say) measures only those; noise3d paused:
#   PROGRAMS=noise3d bench/window/measure_cpu.sh build/bin 10 -- --script bench/window/pause_noise3d.txt
set -euo pipefail
bin=$1; shift
seconds=${1:-10}; [ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
extra=("$@")
read -r -a programs <<<"${PROGRAMS:-diffcomp diffvar laplace wave100 wave320 noise3d}"
command -v Xvfb >/dev/null || { echo "no Xvfb: nothing measured" >&2; exit 0; }
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r number <"$fifo"; rm -f "$fifo"
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
export DISPLAY=:$number
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
slices() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $3 } END { print n + 0 }'; }
for p in "${programs[@]}"; do
  "$bin/$p" ${extra[@]+"${extra[@]}"} >/dev/null 2>/dev/null &
  pid=$!
  sleep 1.5
  a=$(ticks $pid); wa=$(slices $pid); t0=$(date +%s.%N)
  sleep "$seconds"
  b=$(ticks $pid); wb=$(slices $pid); t1=$(date +%s.%N)
  threads=$(ls /proc/$pid/task | wc -l)
  kill $pid; wait $pid 2>/dev/null || true
  awk -v p=$p -v a=$a -v b=$b -v wa=$wa -v wb=$wb -v t0=$t0 -v t1=$t1 -v hz=$hz -v th=$threads \
    'BEGIN { printf "%-9s %5.1f %% of a core, %5.0f wake-ups a second  (%d threads)\n", p,
             100 * (b - a) / hz / (t1 - t0), (wb - wa) / (t1 - t0), th }'
done
