#!/bin/sh
# Sets the restoration compound (through fxrun) against sox noisered and
# ffmpeg afftdn on 44.1 kHz stereo mixes: a speech-like and a music-like
# programme under white and pink noise, each with a noise-only lead-in of
# one second from which the noise print (and sox's profile) is taken.
# Prints the SNR against the clean programme after alignment and the
# x-real-time of each (min of three runs), the ratios to the better and
# the faster peer, and x-real-time over quality x work mode x work quality.
#
#   bench/fxrun_compare.sh [build-dir]      (sox and ffmpeg on PATH)
set -eu
BUILD=${1:-build}
FXRUN=$(cd "$BUILD" && pwd)/bench/fxrun
[ -x "$FXRUN" ] || { echo "fxrun not built: cmake --build $BUILD --target fxrun" >&2; exit 1; }
command -v sox >/dev/null || { echo "sox missing" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg missing" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

SECONDS_PROG=10
now() { date +%s.%N; }
# min of three timed runs of a command, in seconds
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

# Programmes: speech-like (gliding formant pair, syllable-rate tremolo and
# pauses) and music-like (a chord with overtones and a slow swell).
sox -n -r 44100 -c 1 -b 16 speech1.wav synth $SECONDS_PROG sine 140-260 sine 600-1500 sine 2300-2900 \
  remix 1,2,3 tremolo 4.5 95 gain -12
sox -n -r 44100 -c 2 -b 16 speech.wav synth $SECONDS_PROG sine 1 remix 1 1 vol 0 2>/dev/null || true
sox speech1.wav -c 2 speech.wav remix 1 1
sox -n -r 44100 -c 2 -b 16 music.wav synth $SECONDS_PROG sine 220 sine 277.2 sine 329.6 sine 440 sine 660 sine 880 \
  remix 1,3,5 2,4,6 tremolo 0.3 40 gain -14
sox -n -r 44100 -c 2 -b 16 lead.wav trim 0 1
TOTAL=$((SECONDS_PROG + 1))
sox -n -r 44100 -c 2 -b 16 white.wav synth $TOTAL whitenoise vol 0.01
sox -n -r 44100 -c 2 -b 16 pink.wav synth $TOTAL pinknoise vol 0.02

echo "case            input  ours   sox    ffmpeg   | xRT ours  sox    ffmpeg"
worst_quality=999
worst_speed=999
for prog in speech music; do
  sox lead.wav $prog.wav clean_$prog.wav
  for noise in white pink; do
    sox -m -v 1 clean_$prog.wav -v 1 $noise.wav mix.wav
    # ours: print from the lead-in, strength 60, full removal down to 30 dB
    "$FXRUN" mix.wav ours.wav --set 200:0=60 --set 200:1=30 --print 0.05 0.95 --runs 3 > ours.txt
    ours_xrt=$(sed -n 's/.*x-real-time \([0-9.]*\).*/\1/p' ours.txt)
    sox mix.wav -n trim 0.05 0.9 noiseprof prof 2>/dev/null
    sox_t=$(timed sox mix.wav sox.wav noisered prof 0.3)
    ff_t=$(timed ffmpeg -y -loglevel error -i mix.wav -af afftdn=nr=30:nf=-40:tn=1 ff.wav)
    s_in=$(snr clean_$prog.wav mix.wav)
    s_ours=$(snr clean_$prog.wav ours.wav)
    s_sox=$(snr clean_$prog.wav sox.wav)
    s_ff=$(snr clean_$prog.wav ff.wav)
    sox_xrt=$(echo "$TOTAL / $sox_t" | bc -l)
    ff_xrt=$(echo "$TOTAL / $ff_t" | bc -l)
    printf "%-15s %6.2f %6.2f %6.2f %6.2f   | %8.1f %6.1f %6.1f\n" "$prog/$noise" "$s_in" "$s_ours" "$s_sox" "$s_ff" \
      "$ours_xrt" "$sox_xrt" "$ff_xrt"
    better=$(echo "if ($s_sox > $s_ff) $s_sox else $s_ff" | bc -l)
    faster=$(echo "if ($sox_xrt > $ff_xrt) $sox_xrt else $ff_xrt" | bc -l)
    margin=$(echo "$s_ours - $better" | bc -l)
    ratio=$(echo "$ours_xrt / $faster" | bc -l)
    worst_quality=$(echo "if ($margin < $worst_quality) $margin else $worst_quality" | bc -l)
    worst_speed=$(echo "if ($ratio < $worst_speed) $ratio else $worst_speed" | bc -l)
  done
done
printf "SNR above the better peer (worst case): %.2f dB (target >= 3)\n" "$worst_quality"
printf "speed over the faster peer (worst case): %.2fx (target >= 2)\n" "$worst_speed"

echo "x-real-time by quality, work mode, work quality (speech/white):"
sox -m -v 1 clean_speech.wav -v 1 white.wav mix.wav
for q in 11 2 3; do
  for wm in 0 1; do
    for wq in 0 1; do
      x=$("$FXRUN" mix.wav q.wav --quality $q --set 200:0=60 --set 200:31=$wm --set 200:34=$wq --print 0.05 0.95 \
          --runs 3 | sed -n 's/.*fft \([0-9]*\):.*x-real-time \([0-9.]*\).*/fft \1 xRT \2/p')
      echo "  quality $q work mode $wm work quality $wq: $x"
    done
  done
done
