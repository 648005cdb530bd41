#!/bin/sh
# Sets the enhancers (through fxrun) against ffmpeg's aexciter and
# stereowiden on one 44.1 kHz stereo programme: the x-real-time of each
# (min and median of five runs) and our speed over the peer's (min over
# min). ffmpeg plays the programme five times over into a null sink, so
# that its start-up and file writing weigh little.
#
#   bench/enhancer_compare.sh [build-dir]      (sox and ffmpeg on PATH)
set -eu
BUILD=${1:-build}
FXRUN=$(cd "$BUILD" && pwd)/bench/fxrun
[ -x "$FXRUN" ] || { echo "fxrun not built: cmake --build $BUILD --target fxrun" >&2; exit 1; }
command -v sox >/dev/null || { echo "sox missing" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg missing" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

LEN=60
RUNS=5
now() { date +%s.%N; }
# min and median of RUNS timed runs of a command, in seconds
timed() {
  : > t.txt
  for r in $(seq $RUNS); do
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    echo "$t1 - $t0" | bc -l >> t.txt
  done
  sort -g t.txt | awk '{ v[NR] = $1 } END { printf "%s %s\n", v[1], v[int((NR + 1) / 2)] }'
}
ours() {  # effect id, settings...: min and median x-real-time
  id=$1; shift
  "$FXRUN" prog.wav out.wav --effect "$id" "$@" --runs $RUNS --block 1024 |
    sed -n 's/.*min \([0-9.]*\) s, median \([0-9.]*\) s.*/\1 \2/p'
}

# A music-like programme: a chord with overtones, a slow swell and a
# little noise, left and right apart.
sox -n -r 44100 -c 2 -b 16 tone.wav synth $LEN sine 220 sine 277.2 sine 329.6 sine 440 sine 1760 sine 3520 \
  remix 1,3,5 2,4,6 tremolo 0.3 40 gain -14
sox -n -r 44100 -c 2 -b 16 hiss.wav synth $LEN pinknoise vol 0.01
sox -m tone.wav hiss.wav prog.wav

LOOPS=5
peer() {  # filter: min and median seconds per programme length
  timed ffmpeg -y -loglevel error -stream_loop $((LOOPS - 1)) -i prog.wav -af "$1" -f null - |
    awk -v l=$LOOPS '{ printf "%s %s\n", $1 / l, $2 / l }'
}
row() {  # name, our min, our median, peer min, peer median
  printf "%-32s %8.1f %8.1f %9.1f %9.1f %7.2fx\n" "$1" "$(echo "$LEN / $2" | bc -l)" "$(echo "$LEN / $3" | bc -l)" \
    "$(echo "$LEN / $4" | bc -l)" "$(echo "$LEN / $5" | bc -l)" "$(echo "$4 / $2" | bc -l)"
}
echo "effect (peer)                    xRT min  xRT med  peer min  peer med   ratio"
set -- $(ours 239 --set 239:2=6)
b_min=$1 b_med=$2
set -- $(peer aexciter)
row "brilliance (aexciter)" "$b_min" "$b_med" "$1" "$2"
set -- $(ours 171 --set 171:0=150)
s_min=$1 s_med=$2
set -- $(peer stereowiden)
row "stereo enhancer (stereowiden)" "$s_min" "$s_med" "$1" "$2"
if "$FXRUN" prog.wav out.wav --effect 235 --runs 1 >/dev/null 2>&1; then
  set -- $(ours 235 --set 235:7=1 --set 235:42=30)
  m_min=$1 m_med=$2
  set -- $(peer stereowiden)
  row "multiband enhancer (stereowiden)" "$m_min" "$m_med" "$1" "$2"
fi
