#!/bin/sh
# Restoration quality against outside tools on material with known clean
# references (bench/restoration/material.sh): hiss, clipping at -15 dBFS,
# dense crackle and 50 Hz hum with four harmonics, on music-like and (with
# espeak-ng) speech programmes from two seeds each. Ours runs through
# bench/fxrun; the peers are ffmpeg (afftdn, adeclip, adeclick) and sox
# (noisered, a notch bank). Every tool runs a small sweep of settings a user can reach;
# every output is scored by the same function (fxrun --snr-only: SNR against
# the reference at the best lag within +-4096 frames, from 2 s on, past the
# lead-in). Per damage and seed the table shows the unprocessed score, the
# best peer, ours at its best, and ours as a user gets it without a sweep
# (defaults, a built-in preset, the automatic cleaning's decisions, or the
# declipper's automatic clip level; where the
# row gives a noise print, also the offline denoiser dialog with the lead-in as
# its noise sample and one of its type presets, at the programme's audio type:
# "Music" for music, "Voices" for speech). The set column is
# the programme's first letter and the seed. Under each clip row, "bridge"
# is the most the declipper's cubic bridge can restore with every knot right;
# under the hiss rows, "-16 dB" is the same hiss 16 dB softer.
#
#   [SEEDS="1 2"] [PROGRAMMES="music speech"] [ONLY=hiss|clip|crackle|hum] [VERBOSE=1]
#   bench/restoration/run.sh [build-dir]
#   (sox, ffmpeg and bc on PATH: tools/bench-deps.sh installs them)
set -eu
BUILD=${1:-build}
FXRUN=$(cd "$BUILD" && pwd)/bench/fxrun
[ -x "$FXRUN" ] || { echo "$FXRUN not built: cmake --build $BUILD --target fxrun" >&2; exit 1; }
for tool in sox ffmpeg bc; do
  command -v $tool >/dev/null || { echo "$tool missing: tools/bench-deps.sh" >&2; exit 1; }
done
HERE=$(cd "$(dirname "$0")" && pwd)
SEEDS=${SEEDS:-1 2}
if command -v espeak-ng >/dev/null; then PROGRAMMES=${PROGRAMMES:-music speech}; else PROGRAMMES=${PROGRAMMES:-music}; fi
ONLY=${ONLY:-}
VERBOSE=${VERBOSE:-0}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
trap 'exit 1' INT TERM HUP PIPE
export RESTORIX_HOME="$WORK/home"

score() { "$FXRUN" --snr-only "$1" "$2" 2 | sed 's/snr \([-0-9.]*\).*/\1/'; }
ff() { ffmpeg -y -loglevel error "$@"; }

# best LABEL CLEAN: reads "setting|command" lines on stdin (the command
# reads $IN, writes $OUT), runs each, prints "score setting" of the best.
best() {
  label=$1 clean=$2
  top=-999 topset=-
  while IFS='|' read -r setting cmd; do
    [ -z "$setting" ] && continue
    OUT=$WORK/out.wav
    rm -f "$OUT"
    if ! eval "$cmd" </dev/null >"$WORK/log.txt" 2>&1; then
      echo "  $label [$setting] failed:" >&2; tail -n 3 "$WORK/log.txt" >&2; continue
    fi
    s=$(score "$clean" "$OUT")
    [ "$VERBOSE" = 1 ] && printf "    %-6s %-44s %7.2f\n" "$label" "$setting" "$s" >&2
    if [ "$(echo "$s > $top" | bc -l)" = 1 ]; then top=$s; topset=$setting; fi
  done
  echo "$top $topset"
}

# (hiss: the first row sets the dehisser, which needs no print, against the
# peers that need none; the second the denoiser with a print from the
# lead-in against sox's noisered with a profile from the same stretch)
# notches HALF_WIDTH RAMP: the FFT filter's curve with -60 dB over 50 Hz and
# its four harmonics +-HALF_WIDTH Hz, back to 0 dB RAMP Hz further out.
notches() {
  c=""
  for h in 50 100 150 200 250; do
    c="$c$(echo "$h - $1 - $2" | bc):0,$(echo "$h - $1" | bc):-60,$(echo "$h + $1" | bc):-60,$(echo "$h + $1 + $2" | bc):0,"
  done
  echo "${c%,}"
}

# row DAMAGE SEED UNPROCESSED PEER OURS USER, the last three "score setting".
row() {
  printf "%-8s %4s %7s | %7s %-30s | %7s %-34s | %7s %s\n" "$1" "$2" "$3" "${4%% *}" "${4#* }" \
    "${5%% *}" "${5#* }" "${6%% *}" "${6#* }"
}

printf "%-8s %4s %7s | %7s %-30s | %7s %-34s | %7s %s\n" damage seed input peer "(setting)" ours "(best setting)" \
  ours "(as a user gets it)"
for prog in $PROGRAMMES; do
for n in $SEEDS; do
  seed=$(echo "$prog" | cut -c1)$n
  # The offline denoiser's "Type Audio" a user picks for the programme.
  if [ "$prog" = speech ]; then audio=0 audioname=Voices; else audio=1 audioname=Music; fi
  offden="\"$FXRUN\" \$IN \$OUT --effect offline-denoise --runs 1 --print 0.1 1.9 --type"
  set_dir=$WORK/set$seed
  mkdir -p "$set_dir"
  (cd "$set_dir" && PROGRAMME=$prog sh "$HERE/material.sh" "$n")
  cd "$set_dir"

  if [ -z "$ONLY" ] || [ "$ONLY" = hiss ]; then
    IN=hiss.wav
    peer=$(best peer clean.wav <<PEERS
afftdn nr=12 nf=-40|ff -i \$IN -af afftdn=nr=12:nf=-40 -c:a pcm_f32le \$OUT
afftdn nr=20 nf=-40|ff -i \$IN -af afftdn=nr=20:nf=-40 -c:a pcm_f32le \$OUT
afftdn nr=20 nf=-30|ff -i \$IN -af afftdn=nr=20:nf=-30 -c:a pcm_f32le \$OUT
afftdn nr=30 nf=-30|ff -i \$IN -af afftdn=nr=30:nf=-30 -c:a pcm_f32le \$OUT
afftdn nr=20 nf=-30 tn|ff -i \$IN -af afftdn=nr=20:nf=-30:tn=1 -c:a pcm_f32le \$OUT
afftdn nr=30 nf=-40 tn|ff -i \$IN -af afftdn=nr=30:nf=-40:tn=1 -c:a pcm_f32le \$OUT
PEERS
)
    peer_print=$(best peer clean.wav <<PEERS
noisered 0.2|sox \$IN -n trim 0.1 1.8 noiseprof $WORK/prof && sox -V1 \$IN -e floating-point \$OUT noisered $WORK/prof 0.2
noisered 0.3|sox \$IN -n trim 0.1 1.8 noiseprof $WORK/prof && sox -V1 \$IN -e floating-point \$OUT noisered $WORK/prof 0.3
PEERS
)
    ours=$(best ours clean.wav <<OURS
dehisser adaptive 70|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=70
dehisser adaptive 90 mix 20|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=90 --set 201:1=20
dehisser fixed 100 mix 20|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=0 --set 201:0=100 --set 201:1=20
dehisser fixed 100 mix 30|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=0 --set 201:0=100 --set 201:1=30
dehisser fixed 90 mix 25|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=0 --set 201:0=90 --set 201:1=25
dehisser fixed 100 mix 30 type 2|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=0 --set 201:0=100 --set 201:1=30 --set 201:35=2
dehisser adaptive +25 mix 12|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=1 --set 201:39=25 --set 201:1=12
dehisser adaptive +25 mix 20|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=1 --set 201:39=25 --set 201:1=20
dehisser adaptive +25 mix 20 type 0|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=1 --set 201:39=25 --set 201:1=20 --set 201:35=0
dehisser adaptive +25 mix 30 type 0|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=1 --set 201:39=25 --set 201:1=30 --set 201:35=0
dehisser adaptive +25 mix 30 type 1|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=1 --set 201:39=25 --set 201:1=30 --set 201:35=1
dehisser adaptive +25 mix 30 type 2|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=1 --set 201:39=25 --set 201:1=30 --set 201:35=2
OURS
)
    ours_print=$(best print clean.wav <<OURS
denoiser print 50 mix 20|"$FXRUN" \$IN \$OUT --runs 1 --set 200:0=50 --set 200:1=20 --print 0.1 1.9
denoiser print 60 mix 30|"$FXRUN" \$IN \$OUT --runs 1 --set 200:0=60 --set 200:1=30 --print 0.1 1.9
OURS
)
    user=$(best user clean.wav <<USER
dehisser as the compound makes it|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=35 --set 201:1=12 --set 201:33=1
preset Schwacher Rauschpegel|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=30 --set 201:1=6 --set 201:33=0
preset Kasettenrek. Pop|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=45 --set 201:1=12 --set 201:33=0
preset Kasettenrek. Klassik|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=45 --set 201:1=12 --set 201:35=0 --set 201:33=0
preset Alte Bandaufnahmen Pop|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=70 --set 201:1=12 --set 201:33=0
preset Alte Bandaufnahmen Klassik|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=70 --set 201:1=8 --set 201:35=0 --set 201:33=0
automatic cleaning|"$FXRUN" \$IN \$OUT --effect auto-clean --stream offline --runs 1
USER
)
    user_print=$(best user clean.wav <<USER
offline denoiser at its first opening|$offden 3 3
offline denoiser Noise (low) $audioname|$offden 2 $audio
offline denoiser Noise (medium) $audioname|$offden 3 $audio
offline denoiser Noise (strong) $audioname|$offden 4 $audio
USER
)
    row hiss "$seed" "$(score clean.wav hiss.wav)" "$peer" "$ours" "$user"
    row "  print" "$seed" "$(score clean.wav hiss.wav)" "$peer_print" "$ours_print" "$user_print"
    # The dehisser as a user gets it measures the noise floor in bands
    # whose quietest bin lies under its limit, which hiss as loud as the
    # row's never does; the same hiss 16 dB softer is what it is made for.
    IN=quiet.wav
    peer_quiet=$(best peer clean.wav <<PEERS
afftdn nr=12 nf=-40|ff -i \$IN -af afftdn=nr=12:nf=-40 -c:a pcm_f32le \$OUT
afftdn nr=12 nf=-50|ff -i \$IN -af afftdn=nr=12:nf=-50 -c:a pcm_f32le \$OUT
afftdn nr=20 nf=-50|ff -i \$IN -af afftdn=nr=20:nf=-50 -c:a pcm_f32le \$OUT
afftdn nr=30 nf=-40|ff -i \$IN -af afftdn=nr=30:nf=-40 -c:a pcm_f32le \$OUT
PEERS
)
    ours_quiet=$(best ours clean.wav <<OURS
dehisser fixed 50 mix 20|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=0 --set 201:0=50 --set 201:1=20
dehisser fixed 75 mix 25|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=0 --set 201:0=75 --set 201:1=25
dehisser adaptive +10 mix 20|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=1 --set 201:39=10 --set 201:1=20
dehisser fixed 50 mix 25 type 0|"$FXRUN" \$IN \$OUT --runs 1 --set 201:33=0 --set 201:0=50 --set 201:1=25 --set 201:35=0
OURS
)
    user_quiet=$(best user clean.wav <<USER
dehisser as the compound makes it|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=35 --set 201:1=12 --set 201:33=1
preset Schwacher Rauschpegel|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=30 --set 201:1=6 --set 201:33=0
preset Kasettenrek. Pop|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=45 --set 201:1=12 --set 201:33=0
preset Kasettenrek. Klassik|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=45 --set 201:1=12 --set 201:35=0 --set 201:33=0
preset Alte Bandaufnahmen Pop|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=70 --set 201:1=12 --set 201:33=0
preset Alte Bandaufnahmen Klassik|"$FXRUN" \$IN \$OUT --runs 1 --set 201:0=70 --set 201:1=8 --set 201:35=0 --set 201:33=0
automatic cleaning|"$FXRUN" \$IN \$OUT --effect auto-clean --stream offline --runs 1
USER
)
    row "  -16 dB" "$seed" "$(score clean.wav quiet.wav)" "$peer_quiet" "$ours_quiet" "$user_quiet"
  fi

  if [ -z "$ONLY" ] || [ "$ONLY" = clip ]; then
    IN=clip.wav
    peer=$(best peer hot.wav <<PEERS
adeclip|ff -i \$IN -af adeclip -c:a pcm_f32le \$OUT
adeclip w=100|ff -i \$IN -af adeclip=w=100 -c:a pcm_f32le \$OUT
adeclip a=16|ff -i \$IN -af adeclip=a=16 -c:a pcm_f32le \$OUT
PEERS
)
    ours=$(best ours hot.wav <<OURS
real-time auto|"$FXRUN" \$IN \$OUT --effect 193 --runs 1 --clip-db auto --set 193:1=0 --set 193:3=0
real-time -15 mode 0|"$FXRUN" \$IN \$OUT --effect 193 --runs 1 --clip-db -15 --set 193:1=0 --set 193:3=0 --set 193:4=0
offline auto|"$FXRUN" \$IN \$OUT --effect offline-declip --runs 1 --clip-db auto
offline -15.1|"$FXRUN" \$IN \$OUT --effect offline-declip --runs 1 --clip-db -15.1
offline -15.5|"$FXRUN" \$IN \$OUT --effect offline-declip --runs 1 --clip-db -15.5
offline -15.1 smooth 2|"$FXRUN" \$IN \$OUT --effect offline-declip --runs 1 --clip-db -15.1 --smooth 2
offline -15.1 smooth 4|"$FXRUN" \$IN \$OUT --effect offline-declip --runs 1 --clip-db -15.1 --smooth 4
OURS
)
    user=$(best user hot.wav <<USER
real-time defaults|"$FXRUN" \$IN \$OUT --effect 193 --runs 1
real-time auto level|"$FXRUN" \$IN \$OUT --effect 193 --runs 1 --clip-db auto
offline dialog defaults|"$FXRUN" \$IN \$OUT --effect offline-declip --runs 1 --level
offline dialog, the peak less 0.1 dB typed in|"$FXRUN" \$IN \$OUT --effect offline-declip --runs 1 --level --clip-db auto
USER
)
    row clip "$seed" "$(score hot.wav clip.wav)" "$peer" "$ours" "$user"
    # Where the declipper's bridge stops: its cubic through the reference's
    # own samples at the knots it takes (3 and 1 before a run, the first
    # sample back within the level and the end window after it), at the
    # automatic level. No finding of knots can give more than this line.
    ceiling=$(best bridge hot.wav <<BRIDGE
end window 1 (default), true knots|"$FXRUN" --bridge-ceiling hot.wav \$IN \$OUT 1
end window 2, true knots|"$FXRUN" --bridge-ceiling hot.wav \$IN \$OUT 2
end window 4, true knots|"$FXRUN" --bridge-ceiling hot.wav \$IN \$OUT 4
BRIDGE
)
    row "  bridge" "$seed" "$(score hot.wav clip.wav)" "- -" "$ceiling" "- -"
  fi

  if [ -z "$ONLY" ] || [ "$ONLY" = crackle ]; then
    IN=crackle.wav
    peer=$(best peer clean.wav <<PEERS
adeclick|ff -i \$IN -af adeclick -c:a pcm_f32le \$OUT
adeclick t=3|ff -i \$IN -af adeclick=t=3 -c:a pcm_f32le \$OUT
adeclick a=4|ff -i \$IN -af adeclick=a=4 -c:a pcm_f32le \$OUT
adeclick w=20|ff -i \$IN -af adeclick=w=20 -c:a pcm_f32le \$OUT
PEERS
)
    ours=$(best ours clean.wav <<OURS
decrackler 1|"$FXRUN" \$IN \$OUT --effect 222 --runs 1 --set 222:0=1
decrackler 2|"$FXRUN" \$IN \$OUT --effect 222 --runs 1 --set 222:0=2
decrackler 3|"$FXRUN" \$IN \$OUT --effect 222 --runs 1 --set 222:0=3
decrackler 4|"$FXRUN" \$IN \$OUT --effect 222 --runs 1 --set 222:0=4
chain declick 0.3 decrackle 1|"$FXRUN" \$IN \$OUT --effect 210 --runs 1 --set 211:0=0.3 --set 221:0=1
chain declick 0.3 decrackle 2|"$FXRUN" \$IN \$OUT --effect 210 --runs 1 --set 211:0=0.3 --set 221:0=2
chain declick 0.7 decrackle 1|"$FXRUN" \$IN \$OUT --effect 210 --runs 1 --set 211:0=0.7 --set 221:0=1
OURS
)
    user=$(best user clean.wav <<USER
chain, both members at their preset Low|"$FXRUN" \$IN \$OUT --effect 210 --runs 1 --set 211:0=0.3 --set 221:0=2
USER
)
    row crackle "$seed" "$(score clean.wav crackle.wav)" "$peer" "$ours" "$user"
  fi

  if [ -z "$ONLY" ] || [ "$ONLY" = hum ]; then
    IN=hum.wav
    peer=$(best peer clean.wav <<PEERS
5 notches 0.5 Hz|sox -V1 \$IN -e floating-point \$OUT bandreject 50 0.5h bandreject 100 0.5h bandreject 150 0.5h bandreject 200 0.5h bandreject 250 0.5h
5 notches 1 Hz|sox -V1 \$IN -e floating-point \$OUT bandreject 50 1h bandreject 100 1h bandreject 150 1h bandreject 200 1h bandreject 250 1h
5 notches 2 Hz|sox -V1 \$IN -e floating-point \$OUT bandreject 50 2h bandreject 100 2h bandreject 150 2h bandreject 200 2h bandreject 250 2h
5 notches 4 Hz|sox -V1 \$IN -e floating-point \$OUT bandreject 50 4h bandreject 100 4h bandreject 150 4h bandreject 200 4h bandreject 250 4h
afftdn nr=30 nf=-30|ff -i \$IN -af afftdn=nr=30:nf=-30 -c:a pcm_f32le \$OUT
PEERS
)
    ours=$(best ours clean.wav <<OURS
print 45 mix 40 hum tones|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=45 --set 200:1=40 --set 200:31=1
print 45 mix 40 hum tones quality 1|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=45 --set 200:1=40 --set 200:31=1 --quality 1
print 40 mix 40 hum tones quality 1|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=40 --set 200:1=40 --set 200:31=1 --quality 1
print 45 mix 40 hum tones quality 1 hq|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=45 --set 200:1=40 --set 200:31=1 --set 200:34=1 --quality 1
print 40 mix 40 hum tones quality 1 hq|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=40 --set 200:1=40 --set 200:31=1 --set 200:34=1 --quality 1
print 45 mix 40 hum tones quality 3|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=45 --set 200:1=40 --set 200:31=1 --quality 3
print 45 mix 40 hum tones hq|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=45 --set 200:1=40 --set 200:31=1 --set 200:34=1
print 60 mix 40 hum tones|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=60 --set 200:1=40 --set 200:31=1
print 60 mix 40 tracking|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=60 --set 200:1=40 --set 200:31=1 --set 200:32=1
print 50 mix 40 ratio 50|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:0=50 --set 200:1=40 --set 200:28=50
mains print 50Hz 100|"$FXRUN" \$IN \$OUT --runs 1 --noise-print Mains_Humm_50Hz --set 200:0=100
offline FFT filter 131072 notches 0.5 Hz|"$FXRUN" \$IN \$OUT --effect offline-fft --runs 1 --fft 131072 --curve "$(notches 0.25 0.5)"
offline FFT filter 131072 notches 1 Hz|"$FXRUN" \$IN \$OUT --effect offline-fft --runs 1 --fft 131072 --curve "$(notches 0.5 0.5)"
offline FFT filter 65536 notches 1 Hz|"$FXRUN" \$IN \$OUT --effect offline-fft --runs 1 --fft 65536 --curve "$(notches 0.5 1)"
offline FFT filter 32768 notches 4 Hz|"$FXRUN" \$IN \$OUT --effect offline-fft --runs 1 --fft 32768 --curve "$(notches 2 1)"
offline FFT filter 131072 precision 7 notches 0.7 Hz|"$FXRUN" \$IN \$OUT --effect offline-fft --runs 1 --fft 131072 --precision 7 --curve "$(notches 0.35 0.1)"
offline FFT filter 131072 precision 7 notches 0.7 Hz ramp 0.2|"$FXRUN" \$IN \$OUT --effect offline-fft --runs 1 --fft 131072 --precision 7 --curve "$(notches 0.35 0.2)"
OURS
)
    user=$(best user clean.wav <<USER
print, hum mode, other defaults|"$FXRUN" \$IN \$OUT --runs 1 --print 0.1 1.9 --set 200:31=1
offline denoiser Hum/ Noisy Tones (low) $audioname|$offden 0 $audio
offline denoiser Hum/ Noisy Tones (strong) $audioname|$offden 1 $audio
automatic cleaning|"$FXRUN" \$IN \$OUT --effect auto-clean --stream offline --runs 1
USER
)
    row hum "$seed" "$(score clean.wav hum.wav)" "$peer" "$ours" "$user"
  fi
  cd "$WORK"
done
done
