#!/bin/sh
# The beat analysis on material sox makes here, its truth known from how it
# is built: 60 s click tracks at 72, 97, 120, 140 and 174 BPM, and kick,
# snare and noise-hat loops at 90, 110 and 128 BPM under -20 dB pink noise
# (the 110 one with its off-beat hats swung by 60 ms). Prints each one's
# tempo error and beat F-measure (a found beat within 70 ms of a true one,
# each true beat once) against the targets (clicks within 0.5 BPM and
# F >= 0.95, loops within 1 BPM and F >= 0.85), then the speed on 600 s of
# 44.1 kHz stereo (min and median of three runs, times real time, against a
# bare envelope pass over the same blocks) and the peak resident memory.
# Everything it writes goes with its temporary folder.
#
#   bench/beat_compare.sh [build-dir]   (sox on PATH)
set -eu
BUILD=${1:-build}
RUN=$(cd "$BUILD" && pwd)/bench/beatrun
[ -x "$RUN" ] || { echo "beatrun not built: cmake --build $BUILD --target beatrun" >&2; exit 1; }
command -v sox >/dev/null || { echo "sox missing" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
R=44100

# period in whole samples; the true tempo follows from it
period() { echo "($R * 60 / $1 + 0.5) / 1" | bc; }
truebpm() { echo "scale=4; $R * 60 / $1" | bc -l; }

check() {  # name, output line, tempo tolerance, F target
  err=$(echo "$2" | sed -n 's/.*error \([-+0-9.]*\).*/\1/p')
  f=$(echo "$2" | sed -n 's/.*F \([0-9.]*\).*/\1/p')
  ok=pass
  if [ "$(echo "${err#[-+]} > $3" | bc -l)" = 1 ] || [ "$(echo "$f < $4" | bc -l)" = 1 ]; then ok=MISS; fi
  printf '%-14s %s  [%s]\n' "$1" "$2" "$ok"
}

echo "clicks (60 s): tempo within 0.5 BPM, F >= 0.95"
for bpm in 72 97 120 140 174; do
  p=$(period $bpm)
  sox -r $R -c 2 -n -b 16 beat.wav synth 441s sine 2000 gain -6 pad 0 $((p - 441))s
  n=$((60 * R / p))
  sox beat.wav clicks.wav repeat $((n - 1))
  sox clicks.wav -t f32 -c 2 clicks.f32
  check "clicks $bpm" "$("$RUN" clicks.f32 "$(truebpm "$p")" 0)" 0.5 0.95
done

sox -r $R -c 1 -n kick.wav synth 0.12 sine 150:50 fade q 0.002 0.12 0.1
sox -r $R -c 1 -n snare.wav synth 0.1 noise sinc 200-6000 fade q 0.001 0.1 0.09 gain -4
sox -r $R -c 1 -n hat.wav synth 0.03 noise highpass 6000 fade q 0.001 0.03 0.025 gain -10

loop() {  # bpm, swing in samples, seconds, output
  p=$(period $1)
  bar=$((4 * p))
  set -- "$@" "$p" "$bar"
  parts=""
  i=0
  hit() {  # file, position in samples
    i=$((i + 1))
    sox "$1" "hit$i.wav" pad "${2}s" 0
    parts="$parts -v 1 hit$i.wav"
  }
  for b in 0 1 2 3; do
    at=$((b * p))
    if [ $((b % 2)) = 0 ]; then hit kick.wav $at; else hit snare.wav $at; fi
    hit hat.wav $at
    hit hat.wav $((at + p / 2 + $2))
  done
  # shellcheck disable=SC2086
  sox -m $parts -c 1 -r $R -b 16 bar.wav pad 0 "${bar}s" trim 0 "${bar}s" gain -3
  rm -f hit*.wav
  bars=$(($3 * R / bar + 1))
  sox bar.wav loopraw.wav repeat $((bars - 1)) trim 0 ${3}
  sox -r $R -c 1 -n -b 16 noise.wav synth $3 pinknoise gain -20
  sox -m -v 0.5 loopraw.wav -v 1 noise.wav -c 2 "$4" remix 1 1
}

echo "loops (60 s, -20 dB pink noise): tempo within 1 BPM, F >= 0.85"
for spec in "90 0" "110 2646" "128 0"; do
  set -- $spec
  loop "$1" "$2" 60 loop.wav
  sox loop.wav -t f32 loop.f32
  name="loop $1"
  [ "$2" = 0 ] || name="loop $1 swung"
  check "$name" "$("$RUN" loop.f32 "$(truebpm "$(period "$1")")" 0)" 1 0.85
done

echo "speed: 600 s of 44.1 kHz stereo (the 128 BPM loop); targets 100 x real time with pitch classes, 250 x without"
loop 128 0 600 long.wav
sox long.wav -t f32 long.f32
rm -f long.wav
"$RUN" --speed long.f32 3
