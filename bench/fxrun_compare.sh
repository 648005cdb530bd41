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
# times of ours and each peer: min and median wall time, and net CPU time,
# min and median (the CPU time less the start-up, measured on the first
# 1.5 s, scaled to the whole file; fxrun's start-up reads the FFT plans the
# program keeps between starts). CPU time is the kernel's count for the job
# and what it waited for, to the microsecond (bench/jobcpu), not time(1)'s
# 10 ms steps. Then per job the SNR margin over the better peer and the net
# speed ratio over the faster one, from the min and from the median.
# Everything it writes goes into a temporary folder that is removed.
#
#   [SECONDS_PROG=20] [ONLY=regex] bench/fxrun_compare.sh [build-dir] [runs]
#   (for the speed of single jobs, longer programmes and more runs, e.g.
#   SECONDS_PROG=120 ONLY=hum bench/fxrun_compare.sh build 9)
#   (sox, ffmpeg and bc on PATH: tools/bench-deps.sh installs them; ONLY
#   keeps the jobs whose name matches, e.g. ONLY=hum, and skips the
#   x-real-time table)
set -eu
BUILD=${1:-build}
RUNS=${2:-5}
FXRUN=$(cd "$BUILD" && pwd)/bench/fxrun
JOBCPU=$(cd "$BUILD" && pwd)/bench/jobcpu
for built in "$FXRUN" "$JOBCPU"; do
  [ -x "$built" ] || { echo "$built not built: cmake --build $BUILD --target fxrun --target jobcpu" >&2; exit 1; }
done
for tool in sox ffmpeg bc; do
  command -v $tool >/dev/null || { echo "$tool missing: tools/bench-deps.sh" >&2; exit 1; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM HUP PIPE
cd "$WORK"
# fxrun keeps the FFT planner's results in its data folder as the program
# does (the first run plans, the later ones read them): here in the
# temporary folder, planned by one run before the timed ones.
export RESTORIX_HOME="$WORK/home"

SECONDS_PROG=${SECONDS_PROG:-20}
ONLY=${ONLY:-}
RATE=44100
# Runs the command line in $1 (with $IN and $OUT) RUNS times; prints the
# min and median wall time and the min and median CPU time (user and
# system, which other work on a shared machine disturbs less).
timed() {
  : > times.txt
  r=0
  while [ $r -lt "$RUNS" ]; do
    "$JOBCPU" "$1" >one.txt 2>last.txt || { echo "failed: $1" >&2; cat last.txt >&2; exit 1; }
    tail -n 1 one.txt >> times.txt
    r=$((r + 1))
  done
  awk '{ w[NR] = $1; c[NR] = $2 } END {
    n = NR; m = int((n + 1) / 2)
    for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) {
      if (w[j] < w[i]) { t = w[i]; w[i] = w[j]; w[j] = t }
      if (c[j] < c[i]) { t = c[i]; c[i] = c[j]; c[j] = t }
    }
    printf "%.6f %.6f %.6f %.6f\n", w[1], w[m], c[1], c[m] }' times.txt
}
# tool NAME COMMAND: times COMMAND on dirty.wav into NAME.wav, and on the
# first 1.5 s of it; prints "wall-min wall-median net-min net-median", net
# being the CPU time less the start-up (the short file's), scaled to the
# whole file.
tool() {
  IN=dirty.wav OUT=$1.wav
  full=$(timed "$2")
  IN=short.wav OUT=short_out.wav
  short=$(timed "$2")
  set -- $full $short
  echo "$1 $2 $(echo "($3 - $7) * $TOTAL / ($TOTAL - 1.5)" | bc -l) $(echo "($4 - $8) * $TOTAL / ($TOTAL - 1.5)" | bc -l)"
}
# Repeatable: sox seeds its noise generators and dither with a fixed number.
sox() { command sox -R "$@"; }
export FXRUN IN OUT
snr() { "$FXRUN" --snr-only "$1" "$2" | sed 's/snr \([-0-9.]*\).*/\1/'; }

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
# The one run that plans the FFTs (untimed; see RESTORIX_HOME above).
"$FXRUN" speech.wav warm.wav --runs 1 >/dev/null
rm -f warm.wav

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

printf "%-18s %6s %6s %6s %6s | %-25s %-25s %-25s\n" "job" "input" "ours" "peer1" "peer2" "time ours" "peer1" "peer2"
printf "%-18s %6s %6s %6s %6s | %-25s %-25s %-25s\n" "" "dB" "dB" "dB" "dB" "wall min/med, net min/med" "" ""
SUMMARY=summary.txt
: > $SUMMARY
# job NAME CLEAN OURS PEER1 [PEER2]: each command line reads $IN and writes
# $OUT; prints the SNRs against CLEAN and the times, and appends the SNR
# margin over the better peer and the net speed ratio over the faster one.
job() {
  name=$1 clean=$2
  [ -n "$ONLY" ] && ! echo "$name" | grep -Eq "$ONLY" && return 0
  sox dirty.wav short.wav trim 0 1.5 2>/dev/null
  t_ours=$(tool ours "$3")
  t_p1=$(tool peer1 "$4")
  t_p2=-
  [ $# -ge 5 ] && t_p2=$(tool peer2 "$5")
  s_in=$(snr "$clean" dirty.wav)
  s_ours=$(snr "$clean" ours.wav)
  s_p1=$(snr "$clean" peer1.wav)
  s_p2=-
  [ $# -ge 5 ] && s_p2=$(snr "$clean" peer2.wav)
  fmt_t() { [ "$1" = - ] && echo - || echo "$1" | awk '{ printf "%.3f/%.3f %.3f/%.3f", $1, $2, $3, $4 }'; }
  printf "%-18s %6.2f %6.2f %6.2f %6s | %-25s %-25s %-25s\n" "$name" "$s_in" "$s_ours" "$s_p1" "$s_p2" \
    "$(fmt_t "$t_ours")" "$(fmt_t "$t_p1")" "$(fmt_t "$t_p2")"
  better=$s_p1
  faster=$(echo "$t_p1" | cut -d' ' -f3)
  faster_med=$(echo "$t_p1" | cut -d' ' -f4)
  if [ "$s_p2" != - ]; then
    better=$(echo "if ($s_p2 > $s_p1) $s_p2 else $s_p1" | bc -l)
    f2=$(echo "$t_p2" | cut -d' ' -f3)
    faster=$(echo "if ($f2 < $faster) $f2 else $faster" | bc -l)
    f2=$(echo "$t_p2" | cut -d' ' -f4)
    faster_med=$(echo "if ($f2 < $faster_med) $f2 else $faster_med" | bc -l)
  fi
  net_ours=$(echo "$t_ours" | cut -d' ' -f3)
  net_ours_med=$(echo "$t_ours" | cut -d' ' -f4)
  printf "%s %s %s %s\n" "$name" "$(echo "$s_ours - $better" | bc -l)" "$(echo "$faster / $net_ours" | bc -l)" \
    "$(echo "$faster_med / $net_ours_med" | bc -l)" >> $SUMMARY
  rm -f ours.wav peer1.wav peer2.wav short.wav short_out.wav
}

for prog in speech music; do
  for noise in white pink; do
    sox -m -v 1 $prog.wav -v 1 $noise.wav dirty.wav
    sox dirty.wav -n trim 0.05 0.9 noiseprof prof 2>/dev/null
    job "$prog/noise-$noise" $prog.wav \
      '"$FXRUN" $IN $OUT --runs 1 --set 200:0=60 --set 200:1=30 --print 0.05 0.95' \
      'sox -R $IN $OUT noisered prof 0.3' \
      'ffmpeg -y -loglevel error -i $IN -af afftdn=nr=30:nf=-40:tn=1 -c:a pcm_f32le $OUT'
  done

  # Clipping: the clean reference is the hot programme in float, uncut.
  sox $prog.wav dirty.wav gain 6.0206 2>/dev/null
  ffmpeg -y -loglevel error -i $prog.wav -af volume=2.0 -c:a pcm_f32le hot.wav
  job "$prog/clip-rt" hot.wav \
    '"$FXRUN" $IN $OUT --effect 193 --runs 1 --clip-db auto --set 193:1=0 --set 193:3=0' \
    'ffmpeg -y -loglevel error -i $IN -af adeclip -c:a pcm_f32le $OUT'
  job "$prog/clip-offline" hot.wav \
    '"$FXRUN" $IN $OUT --effect offline-declip --runs 1 --clip-db auto' \
    'ffmpeg -y -loglevel error -i $IN -af adeclip -c:a pcm_f32le $OUT'

  # Crackle: the decrackler alone (level 1, its best here), and the declick
  # chain at the declicker's "Low" preset. The offline stream: in a real-time
  # chain both answer every block with an error today.
  sox -m -v 1 $prog.wav -v 1 crackle.wav -b 32 -e floating-point dirty.wav 2>/dev/null
  job "$prog/crackle-222" $prog.wav \
    '"$FXRUN" $IN $OUT --effect 222 --stream offline --runs 1 --set 222:0=1' \
    'ffmpeg -y -loglevel error -i $IN -af adeclick -c:a pcm_f32le $OUT'
  job "$prog/crackle-210" $prog.wav \
    '"$FXRUN" $IN $OUT --effect 210 --stream offline --runs 1 --set 211:0=0.3' \
    'ffmpeg -y -loglevel error -i $IN -af adeclick -c:a pcm_f32le $OUT'

  # Hiss: the dehisser.
  sox -m -v 1 $prog.wav -v 1 white.wav dirty.wav
  job "$prog/hiss" $prog.wav \
    '"$FXRUN" $IN $OUT --runs 1 --set 201:0=70' \
    'ffmpeg -y -loglevel error -i $IN -af afftdn=nr=30:nf=-40:tn=1 -c:a pcm_f32le $OUT'

  # Hum: the denoiser with a print the noise-sample finder takes from the
  # material (4096-point frames resolve the harmonics), and with the
  # built-in mains print.
  sox -m -v 1 $prog.wav -v 1 hum.wav dirty.wav
  job "$prog/hum-print" $prog.wav \
    '"$FXRUN" $IN $OUT --runs 1 --print auto --set 200:0=60 --set 200:1=30 --set 200:31=1' \
    "sox -R \$IN -e floating-point \$OUT $NOTCHES"
  job "$prog/hum-builtin" $prog.wav \
    '"$FXRUN" $IN $OUT --runs 1 --noise-print Mains_Humm_50Hz --set 200:0=100' \
    "sox -R \$IN -e floating-point \$OUT $NOTCHES"
done

echo
echo "per job: SNR over the better peer (target >= 0) and net speed over the faster peer (target >= 1),"
echo "from the min and from the median net CPU time"
awk '{ printf "  %-18s %+7.2f dB  %6.2fx min  %6.2fx median%s\n", $1, $2, $3, $4,
       ($2 < 0 || $3 < 1 || $4 < 1) ? "   BELOW TARGET" : "" }' $SUMMARY

[ -n "$ONLY" ] && exit 0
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
