#!/bin/sh
# Smoke step of bench/fxrun: every effect it reaches runs once on a short
# programme, and what it cannot do is refused with a message and exit 2.
# Prints one line per case and fails (exit 1) on the first surprise.
#
#   bench/fxrun_smoke.sh [build-dir]     (sox on PATH)
set -eu
BUILD=${1:-build}
FXRUN=$(cd "$BUILD" && pwd)/bench/fxrun
[ -x "$FXRUN" ] || { echo "fxrun not built: cmake --build $BUILD --target fxrun" >&2; exit 1; }
command -v sox >/dev/null || { echo "sox missing" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM HUP PIPE
cd "$WORK"

# Half a second of silence, then a tone under a little noise, clipped in places.
sox -R -n -r 44100 -c 2 -b 16 lead.wav synth 0.5 whitenoise vol 0.001
sox -R -n -r 44100 -c 2 -b 16 tone.wav synth 2 sine 440 sine 660 vol 0.9 2>/dev/null
sox -R lead.wav tone.wav in.wav gain 3 2>/dev/null

failed=0
# expect CODE WHAT ARGS...: fxrun's exit code must be CODE, and a refusal must say why.
expect() {
  code=$1 what=$2
  shift 2
  set +e
  "$FXRUN" "$@" >out.txt 2>err.txt
  got=$?
  set -e
  if [ "$got" -ne "$code" ] || { [ "$code" -eq 2 ] && ! grep -q "fxrun: " err.txt; }; then
    echo "FAIL $what: exit $got (want $code)"
    sed 's/^/    /' err.txt out.txt
    failed=1
  else
    echo "ok   $what"
  fi
}

# same WHAT FILE: fxrun reads FILE (any width, extra chunks) as the very
# values sox gives for it as float, to float rounding (the score skips the
# first second).
same() {
  sox "$2" -e floating-point -b 32 ref.wav
  if "$FXRUN" --snr-only ref.wav "$2" >out.txt 2>err.txt && awk '{ exit !($2 > 130) }' out.txt; then
    echo "ok   $1"
  else
    echo "FAIL $1: $(cat out.txt err.txt)"
    failed=1
  fi
}
sox -R -n -r 44100 -c 2 -b 16 r16.wav synth 2 sine 300 sine 500 vol 0.7
sox -R -n -r 48000 -c 1 -b 24 r24.wav synth 2 sine 440 vol 0.7
sox -R -n -r 44100 -c 2 -b 32 -e signed-integer r32.wav synth 2 whitenoise vol 0.5
sox -R -n -r 44100 -c 1 -b 16 --comment "an odd note" rc.wav synth 2 sine 200
same "reader: 16-bit stereo" r16.wav
same "reader: 24-bit mono in an extensible format, past a fact chunk" r24.wav
same "reader: 32-bit integer" r32.wav
same "reader: with a comment" rc.wav
# The compound with no member on hands its input back from the very first
# frame: nothing of the start is silenced while its engine fills.
expect 0 "compound with no member on" tone.wav o.wav --runs 1
sox -R tone.wav -e floating-point -b 32 t.wav trim 0 0.05
sox -R o.wav -e floating-point -b 32 f.wav trim 0 0.05
worst=$(sox -R -m -v 1 t.wav -v -1 f.wav -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
if awk -v w="$worst" 'BEGIN { exit !(w < 0.001) }'; then
  echo "ok   compound with no member on keeps the start"
else
  echo "FAIL compound with no member on keeps the start: the first 50 ms differ by $worst"
  failed=1
fi

expect 0 "real-time declipper, measured level" in.wav o.wav --effect 193 --clip-db auto --runs 1 --snr in.wav
# The library's effects pull their input: offline, from a fill source.
expect 0 "declick chain, odd block" in.wav o.wav --effect 210 --stream offline --set 211:0=0.5 --set 221:0=2 \
  --block 333 --runs 1
expect 0 "single declicker" in.wav o.wav --effect 212 --stream offline --set 212:0=0.5 --runs 1
expect 0 "decrackler, block of 1" in.wav o.wav --effect 222 --stream offline --set 222:0=2.5 --block 1 --runs 1
expect 0 "simple effect in place, --snr" in.wav o.wav --effect 171 --runs 1 --snr in.wav
expect 0 "offline declipper" in.wav o.wav --effect offline-declip --clip-db auto --smooth 2 --runs 1
expect 0 "built-in noise print" in.wav o.wav --noise-print Mains_Humm_50Hz --runs 1
expect 0 "FFT-filter curve" in.wav o.wav --curve 0:0,1000:-20,20000:0 --runs 1
expect 0 "noise print from the finder" in.wav o.wav --print auto --set 200:0=60 --runs 1
expect 0 "noise-sample finder" --find-print in.wav
expect 0 "applause removal" in.wav o.wav --effect applause-removal --runs 1
expect 0 "offline denoiser against the lead-in" in.wav o.wav --effect offline-denoise --print 0 0.45 --type 2 1 --runs 1
expect 0 "offline denoiser with its faders" in.wav o.wav --effect offline-denoise --print 0 0.45 --faders 1 10 4 20 --runs 1
expect 2 "offline denoiser without a noise sample" in.wav o.wav --effect offline-denoise --runs 1
expect 2 "offline denoiser with the finder's print" in.wav o.wav --effect offline-denoise --print auto --runs 1
expect 2 "offline denoiser, a type past its lists" in.wav o.wav --effect offline-denoise --print 0 0.45 --type 7 1
expect 2 "type preset for the compound" in.wav o.wav --type 2 1
expect 0 "automatic cleaning" in.wav o.wav --effect auto-clean --stream offline --runs 1

# The bridge with true knots: on two tones cut 5 dB under their peaks its
# knots all lie in samples the cut left, so it gives what the offline
# declipper gives at the automatic level, far above the cut input.
sox -R -n -r 44100 -c 2 -e floating-point -b 32 hot.wav synth 3 sine 150 sine 230 vol 0.45 2>/dev/null
sox -R hot.wav -b 16 cut16.wav vol 4 2>/dev/null
sox -R cut16.wav -e floating-point -b 32 cut.wav vol 0.25
expect 0 "bridge with true knots" --bridge-ceiling hot.wav cut.wav bridge.wav
expect 0 "offline declipper on the cut tones" cut.wav declipped.wav --effect offline-declip --clip-db auto --runs 1
cut=$("$FXRUN" --snr-only hot.wav cut.wav | awk '{ print $2 }')
bridge=$("$FXRUN" --snr-only hot.wav bridge.wav | awk '{ print $2 }')
declipped=$("$FXRUN" --snr-only hot.wav declipped.wav | awk '{ print $2 }')
if awk -v c="$cut" -v b="$bridge" -v d="$declipped" 'BEGIN { exit !(b > c + 15 && b - d < 0.05 && d - b < 0.05) }'; then
  echo "ok   bridge with true knots scores as the declipper ($bridge dB, cut $cut dB)"
else
  echo "FAIL bridge with true knots: $bridge dB, the declipper $declipped dB, cut $cut dB"
  failed=1
fi
expect 1 "bridge of files that do not match" --bridge-ceiling hot.wav lead.wav bridge.wav
expect 0 "bridge with an end window of 3" --bridge-ceiling hot.wav cut.wav bridge.wav 3
expect 2 "bridge with an end window of 0" --bridge-ceiling hot.wav cut.wav bridge.wav 0

expect 2 "unknown effect" in.wav o.wav --effect 999
expect 2 "unknown member of the compound" in.wav o.wav --set 211:0=1
expect 2 "unknown member of the declick chain" in.wav o.wav --effect 210 --set 200:0=1
expect 2 "unknown parameter" in.wav o.wav --effect 212 --set 212:7=1
expect 2 "quality of the declick chain" in.wav o.wav --effect 210 --quality 3
expect 2 "print for an in-place effect" in.wav o.wav --effect 193 --print 0 1
expect 2 "clip level for the denoiser" in.wav o.wav --clip-db -3
expect 2 "block for the offline declipper" in.wav o.wav --effect offline-declip --block 512
expect 2 "clicks for the declipper" in.wav o.wav --effect 193 --clicks list.txt
expect 2 "malformed setting" in.wav o.wav --set 200:0
expect 2 "block of 0" in.wav o.wav --block 0
expect 2 "unknown print name" in.wav o.wav --noise-print NoSuchPrint
expect 2 "falling curve" in.wav o.wav --curve 1000:0,500:-3
expect 2 "unknown option" in.wav o.wav --fast
expect 2 "unknown stream" in.wav o.wav --effect 210 --stream fast
expect 2 "stream for the compound" in.wav o.wav --stream offline
expect 2 "SNR of a shortened output" in.wav o.wav --effect applause-removal --snr in.wav
expect 1 "a programme too short to score" --snr-only lead.wav lead.wav
expect 0 "a score from the first frame" --snr-only lead.wav lead.wav 0
expect 1 "a score skipping past the end" --snr-only in.wav in.wav 2.5
expect 1 "a negative skip" --snr-only in.wav in.wav -1
exit $failed
