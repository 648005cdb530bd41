#!/usr/bin/env bash
# The room reverb's rooms and the echo's modes (bench/reverbrun) against
# sox's reverb and echos on 60 s of 48 kHz stereo, in one run; min of three.
#   bench/reverb_compare.sh [build-dir]
set -euo pipefail
build=${1:-build}
"$build/bench/reverbrun"
command -v sox >/dev/null || exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 60 pinknoise vol 0.3
best() {
  local b=""
  for i in 1 2 3; do
    t=$( { /usr/bin/time -f "%e" sox "$work/in.wav" -e floating-point "$work/out.wav" "$@" ; } 2>&1 | tail -1)
    b=$(awk -v a="$b" -v c="$t" 'BEGIN{print (a=="" || c<a) ? c : a}')
  done
  awk -v t="$b" -v n="$*" 'BEGIN{printf "sox %-28s min %7.1f ms  %7.1f x real time\n", n, t*1000, 60/t}'
}
best reverb 50 50 100
best echos 0.8 0.7 250 0.3
