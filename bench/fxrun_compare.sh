#!/bin/sh
# Sets the restoration effects (through fxrun) against outside tools doing
# the same job on 44.1 kHz stereo programmes made by sox, a speech-like and
# a music-like one, with damage added in a reproducible way:
#
#   noise     white or pink noise under the programme, one second of noise
#             alone before it for the print        sox noisered, ffmpeg afftdn
#   clipping  the programme 6 dB too hot, cut at full scale
#                                                   ffmpeg adeclip
#   crackle   sparse short impulses from a seeded generator
#                                                   ffmpeg adeclick
#   hiss      white noise at -40 dB                ffmpeg afftdn
#   hum       50 Hz mains hum with its harmonics   a sox notch bank (bandreject)
#
# Each tool runs as a whole process (read, work, write) RUNS times; the
# table shows the SNR against the clean programme after alignment and the
# wall time, min and median, of ours and each peer, then per job the SNR
# margin over the better peer and the speed ratio over the faster one.
# Everything it writes goes into a temporary folder that is removed.
#
#   bench/fxrun_compare.sh [build-dir] [runs]     (sox, ffmpeg and bc on PATH:
#                                                  tools/bench-deps.sh installs them)
set -eu
BUILD=${1:-build}
RUNS=${2:-5}
FXRUN=$(cd "$BUILD" && pwd)/bench/fxrun
[ -x "$FXRUN" ] || { echo "fxrun not built: cmake --build $BUILD --target fxrun" >&2; exit 1; }
for tool in sox ffmpeg bc; do
  command -v $tool >/dev/null || { echo "$tool missing: tools/bench-deps.sh" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

SECONDS_PROG=10
RATE=44100
now() { date +%s.%N; }
# Runs a command RUNS times; prints "min median" of the wall times.
timed() {
  : > times.txt
  r=0
  while [ $r -lt "$RUNS" ]; do
    t0=$(now); "$@" >last.txt 2>&1 || { echo "failed: $*" >&2; cat last.txt >&2; exit 1; }; t1=$(now)
    echo "$t1 - $t0" | bc -l >> times.txt
    r=$((r + 1))
  done
  sort -g times.txt | awk '{ v[NR] = $1 } END { printf "%.3f %.3f\n", v[1], v[int((NR + 1) / 2)] }'
}
# Repeatable: sox seeds its noise generators and dither with a fixed number.
sox() { command sox -R "$@"; }
snr() { "$FXRUN" --snr-only "$1" "$2" | sed 's/snr \([-0-9.]*\).*/\1/'; }
ff() { ffmpeg -y -loglevel error -i "$@"; }

# Programmes: speech-like (gliding formants, syllable-rate tremolo and
# pauses) and music-like (a chord with overtones and a slow swell), each
# after a second of silence, peaks near -3 dBFS.
sox -n -r $RATE -c 1 -b 16 speech1.wav synth $SECONDS_PROG sine 140-260 sine 600-1500 sine 2300-2900 \
  remix 1,2,3 tremolo 4.5 95 gain -12
sox -n -r $RATE -c 2 -b 16 music0.wav synth $SECONDS_PROG sine 220 sine 277.2 sine 329.6 sine 440 sine 660 sine 880 \
  remix 1,3,5 2,4,6 tremolo 0.3 40 gain -14
sox -n -r $RATE -c 2 -b 16 lead.wav trim 0 1
sox speech1.wav -c 2 speech0.wav remix 1 1
sox lead.wav speech0.wav speech.wav
sox lead.wav music0.wav music.wav
for p in speech music; do sox $p.wav ${p}_n.wav gain -n -3; mv ${p}_n.wav $p.wav; done
TOTAL=$((SECONDS_PROG + 1))

# The damage: each made once per programme from fixed generators.
sox -n -r $RATE -c 2 -b 16 white.wav synth $TOTAL whitenoise vol 0.01
sox -n -r $RATE -c 2 -b 16 pink.wav synth $TOTAL pinknoise vol 0.02
# Crackle: about 300 impulses a second per channel, one to three samples
# long, of random height up to 0.3; ffmpeg's random() is seeded per index.
ffmpeg -y -loglevel error -f lavfi -i \
  "aevalsrc=exprs='if(lt(random(0),0.0068),(random(1)-0.5)*0.6,0)|if(lt(random(2),0.0068),(random(3)-0.5)*0.6,0)':s=$RATE:d=$TOTAL" \
  -af "lowpass=f=12000" -c:a pcm_f32le crackle.wav
# Hum: 50 Hz and its odd and even harmonics falling off, about -30 dBFS.
sox -n -r $RATE -c 2 -b 16 hum.wav synth $TOTAL sine 50 sine 100 sine 150 sine 200 sine 250 sine 350 \
  remix 1v0.5,2v0.2,3v0.3,4v0.1,5v0.15,6v0.08 1v0.5,2v0.2,3v0.3,4v0.1,5v0.15,6v0.08 vol 0.05
NOTCHES="bandreject 50 4h bandreject 100 4h bandreject 150 4h bandreject 200 4h bandreject 250 4h \
bandreject 300 4h bandreject 350 4h bandreject 400 4h bandreject 450 4h"

printf "%-16s %7s %7s %7s %7s | %-13s %-13s %-13s\n" "job" "input" "ours" "peer1" "peer2" "s ours" "s peer1" "s peer2"
printf "%-16s %7s %7s %7s %7s | %-13s %-13s %-13s\n" "" "dB" "dB" "dB" "dB" "min/median" "min/median" "min/median"
SUMMARY=summary.txt
: > $SUMMARY
# row NAME CLEAN DIRTY PEERS... : the SNRs of dirty, ours.wav, peer1.wav, peer2.wav against CLEAN and the
# times kept in t_ours, t_p1, t_p2; appends "margin speed-ratio" for the job.
row() {
  name=$1 clean=$2 dirty=$3
  s_in=$(snr "$clean" "$dirty")
  s_ours=$(snr "$clean" ours.wav)
  s_p1=$(snr "$clean" peer1.wav)
  s_p2=-; [ -f peer2.wav ] && s_p2=$(snr "$clean" peer2.wav)
  printf "%-16s %7.2f %7.2f %7.2f %7s | %-13s %-13s %-13s\n" "$name" "$s_in" "$s_ours" "$s_p1" "$s_p2" \
    "$(echo $t_ours | tr ' ' /)" "$(echo $t_p1 | tr ' ' /)" "$(echo ${t_p2:--} | tr ' ' /)"
  better=$s_p1
  faster=${t_p1%% *}
  if [ "$s_p2" != - ]; then
    better=$(echo "if ($s_p2 > $s_p1) $s_p2 else $s_p1" | bc -l)
    f2=${t_p2%% *}
    faster=$(echo "if ($f2 < $faster) $f2 else $faster" | bc -l)
  fi
  printf "%s %s %s\n" "$name" "$(echo "$s_ours - $better" | bc -l)" "$(echo "$faster / ${t_ours%% *}" | bc -l)" >> $SUMMARY
  rm -f ours.wav peer1.wav peer2.wav
  t_p2=
}

for prog in speech music; do
  # noise: the print from the lead-in; peers sox noisered and ffmpeg afftdn
  for noise in white pink; do
    sox -m -v 1 $prog.wav -v 1 $noise.wav dirty.wav
    t_ours=$(timed "$FXRUN" dirty.wav ours.wav --runs 1 --set 200:0=60 --set 200:1=30 --print 0.05 0.95)
    sox dirty.wav -n trim 0.05 0.9 noiseprof prof 2>/dev/null
    t_p1=$(timed sox dirty.wav peer1.wav noisered prof 0.3)
    t_p2=$(timed ff dirty.wav -af afftdn=nr=30:nf=-40:tn=1 -c:a pcm_f32le peer2.wav)
    row "$prog/noise-$noise" $prog.wav dirty.wav
  done

  # clipping: 6 dB too hot, cut at full scale; the clean reference is the
  # hot programme in float, uncut
  sox $prog.wav dirty.wav gain 6.0206 2>/dev/null
  ff $prog.wav -af volume=2.0 -c:a pcm_f32le hot.wav
  t_ours=$(timed "$FXRUN" dirty.wav ours.wav --effect 193 --runs 1 --clip-db auto --set 193:1=0 --set 193:3=0)
  t_p1=$(timed ff dirty.wav -af adeclip -c:a pcm_f32le peer1.wav)
  row "$prog/clip-rt" hot.wav dirty.wav
  t_ours=$(timed "$FXRUN" dirty.wav ours.wav --effect offline-declip --runs 1 --clip-db auto)
  t_p1=$(timed ff dirty.wav -af adeclip -c:a pcm_f32le peer1.wav)
  row "$prog/clip-offline" hot.wav dirty.wav

  # crackle: the decrackler alone; peer ffmpeg adeclick
  sox -m -v 1 $prog.wav -v 1 crackle.wav -b 32 -e floating-point dirty.wav
  t_ours=$(timed "$FXRUN" dirty.wav ours.wav --effect 222 --stream offline --runs 1 --set 222:0=3)
  t_p1=$(timed ff dirty.wav -af adeclick -c:a pcm_f32le peer1.wav)
  row "$prog/crackle" $prog.wav dirty.wav

  # hiss: the dehisser; peer ffmpeg afftdn
  sox -m -v 1 $prog.wav -v 1 white.wav dirty.wav
  t_ours=$(timed "$FXRUN" dirty.wav ours.wav --effect 203 --runs 1 --set 201:0=70)
  t_p1=$(timed ff dirty.wav -af afftdn=nr=30:nf=-40:tn=1 -c:a pcm_f32le peer1.wav)
  row "$prog/hiss" $prog.wav dirty.wav

  # hum: the denoiser with the built-in mains print; peer a sox notch bank
  sox -m -v 1 $prog.wav -v 1 hum.wav dirty.wav
  t_ours=$(timed "$FXRUN" dirty.wav ours.wav --runs 1 --noise-print Mains_Humm_50Hz --set 200:0=60)
  # shellcheck disable=SC2086
  t_p1=$(timed sox dirty.wav -e floating-point peer1.wav $NOTCHES)
  row "$prog/hum" $prog.wav dirty.wav
done

echo
echo "per job: SNR over the better peer (target >= 0) and speed over the faster peer (target >= 1)"
awk '{ printf "  %-16s %+7.2f dB  %6.2fx%s\n", $1, $2, $3, ($2 < 0 || $3 < 1) ? "   BELOW TARGET" : "" }' $SUMMARY

echo
echo "x-real-time of the compound by quality, work mode, work quality (speech, white noise):"
sox -m -v 1 speech.wav -v 1 white.wav dirty.wav
for q in 11 2 3; do
  for wm in 0 1; do
    for wq in 0 1; do
      x=$("$FXRUN" dirty.wav q.wav --quality $q --set 200:0=60 --set 200:31=$wm --set 200:34=$wq --print 0.05 0.95 \
          --runs 3 | sed -n 's/.*fft \([0-9]*\):.*x-real-time \([0-9.]*\).*/fft \1 xRT \2/p')
      echo "  quality $q work mode $wm work quality $wq: $x"
    done
  done
done
