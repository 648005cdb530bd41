#!/bin/sh
# Sets the declick chain (effect 210, through fxrun) against ffmpeg's
# adeclick on 44.1 kHz stereo programmes, speech-like and music-like, with
# synthetic clicks of known places, widths (1..24 frames), signs and
# heights. Prints the SNR against the clean programme after alignment, the
# x-real-time of each (min of three runs, median beside it for ours), our
# detection precision and recall (a hit overlaps a click within 2 frames),
# and the SNR margin and speed ratio over ffmpeg.
#
#   bench/declick_compare.sh [build-dir] [clicks-per-second]   (sox and ffmpeg on PATH)
set -eu
BUILD=${1:-build}
RATE=${2:-8}
FXRUN=$(cd "$BUILD" && pwd)/bench/fxrun
[ -x "$FXRUN" ] || { echo "fxrun not built: cmake --build $BUILD --target fxrun" >&2; exit 1; }
command -v sox >/dev/null || { echo "sox missing" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg missing" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

SECONDS_PROG=20
now() { date +%s.%N; }
timed() {
  best=""
  for r in 1 2 3; do
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
snr() { "$FXRUN" --snr-only "$1" "$2" | sed 's/snr \([-0-9.]*\).*/\1/'; }

sox -n -r 44100 -c 1 -b 16 speech1.wav synth $SECONDS_PROG sine 140-260 sine 600-1500 sine 2300-2900 \
  remix 1,2,3 tremolo 4.5 95 gain -12
sox speech1.wav -c 2 speech.wav remix 1 1
sox -n -r 44100 -c 2 -b 16 music.wav synth $SECONDS_PROG sine 220 sine 277.2 sine 329.6 sine 440 sine 660 sine 880 \
  remix 1,3,5 2,4,6 tremolo 0.3 40 gain -14

echo "case     input  ours   ffmpeg | xRT ours  ffmpeg | precision recall"
worst_quality=999
worst_speed=999
for prog in speech music; do
  "$FXRUN" --add-clicks $prog.wav dirty.wav clicks.txt "$RATE" 7
  "$FXRUN" dirty.wav ours.wav --effect 210 --stream offline --set 211:0=0.6 --runs 3 --clicks clicks.txt > ours.txt
  ours_xrt=$(sed -n 's/.*x-real-time \([0-9.]*\).*/\1/p' ours.txt)
  precision=$(sed -n 's/.*precision \([0-9.]*\).*/\1/p' ours.txt)
  recall=$(sed -n 's/.*recall \([0-9.]*\).*/\1/p' ours.txt)
  ff_t=$(timed ffmpeg -y -loglevel error -i dirty.wav -af adeclick -c:a pcm_f32le ff.wav)
  ff_xrt=$(echo "$SECONDS_PROG / $ff_t" | bc -l)
  s_in=$(snr $prog.wav dirty.wav)
  s_ours=$(snr $prog.wav ours.wav)
  s_ff=$(snr $prog.wav ff.wav)
  printf "%-8s %6.2f %6.2f %6.2f | %8.1f %6.1f | %.3f %.3f\n" "$prog" "$s_in" "$s_ours" "$s_ff" "$ours_xrt" "$ff_xrt" \
    "$precision" "$recall"
  sed -n 's/^fxrun/  ours:/p' ours.txt
  margin=$(echo "$s_ours - $s_ff" | bc -l)
  ratio=$(echo "$ours_xrt / $ff_xrt" | bc -l)
  worst_quality=$(echo "if ($margin < $worst_quality) $margin else $worst_quality" | bc -l)
  worst_speed=$(echo "if ($ratio < $worst_speed) $ratio else $worst_speed" | bc -l)
done
printf "SNR above ffmpeg adeclick (worst case): %.2f dB (target >= 3)\n" "$worst_quality"
printf "speed over ffmpeg adeclick (worst case): %.2fx (target >= 5)\n" "$worst_speed"
