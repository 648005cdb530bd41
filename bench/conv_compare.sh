#!/usr/bin/env bash
# Convolution of 60 s of 44.1 kHz stereo with 0.5, 2 and 10 s impulse
# responses: the program's overlap-add against a plain FFTW overlap-add of
# N values a block (planned by measuring, and by estimate as our FFT layer
# plans), one planned by measuring with blocks as long as ours (the same
# work), and against ffmpeg's afir on the same files, in one run.
# Min of three for each, x real time, peak RSS; the error of ours and of
# the plain overlap-add against the same fold in double precision. Ours
# shows its first run (estimated plans) on its own, and the time its size
# took to be measured in the background before the timed runs.
#   bench/conv_compare.sh [build-dir]
set -euo pipefail
build=${1:-build}
run=$build/bench/convrun
[ -x "$run" ] || { echo "build the convrun target first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$run" write "$work"
for s in 0.5 2 10; do
  for mode in ours fftw fftwe fftwl; do "$run" "$mode" "$s"; done
  ir=$work/conv_ir_$(awk -v s="$s" 'BEGIN{printf "%d", s*10}').wav
  if command -v ffmpeg >/dev/null; then
    best=""; rss=0
    for i in 1 2 3; do
      out=$( { /usr/bin/time -f "%e %M" ffmpeg -nostdin -v error -i "$work/conv_in.wav" -i "$ir" \
               -filter_complex "[0:a][1:a]afir" -f null - ; } 2>&1 | tail -1)
      t=${out% *}; m=${out#* }
      best=$(awk -v a="$best" -v b="$t" 'BEGIN{print (a=="" || b<a) ? b : a}')
      rss=$(( m > rss ? m : rss ))
    done
    awk -v s="$s" -v t="$best" -v m="$rss" \
      'BEGIN{printf "afir %4.1f s response: min %8.1f ms                       %7.1f x real time                  peak RSS %d kB\n", s, t*1000, 60/t, m}'
  fi
done
