#!/bin/sh
# Makes one set of restoration material in the current folder, from a seed:
#   clean.wav    2 s of silence, then 30 s of programme, peak -3 dBFS, 32-bit
#                float, 44.1 kHz stereo: music-like chords (each of three notes
#                with two overtones, gliding swells, a different voicing per
#                channel), or with PROGRAMME=speech read text (espeak-ng, a
#                voice pitch and speed from the seed)
#   hiss.wav     clean + white noise from the start (the lead-in is noise alone)
#   quiet.wav    clean + the same noise 16 dB softer
#   clip.wav     hot.wav cut at -15 dBFS; hot.wav is the reference: the same
#                music 5.2 dB softer (peak -8.5 dBFS, 6.5 dB over the cut), in float
#   crackle.wav  clean + dense crackle (short impulses), from the start
#   hum.wav      clean + 50 Hz mains hum with four harmonics, from the start
# The seed picks the chords and seeds the noise, so that a second set checks
# that a setting chosen on the first is not fitted to it.
#
#   [PROGRAMME=music|speech] bench/restoration/material.sh SEED
set -eu
SEED=${1:-1}
PROGRAMME=${PROGRAMME:-music}
RATE=44100
sox() { command sox -V1 -R "$@"; }
ff() { ffmpeg -y -loglevel error "$@"; }

sox -n -r $RATE -c 2 -b 32 -e floating-point lead.wav trim 0 2
if [ "$PROGRAMME" = speech ]; then
  text="The quick brown fox jumps over the lazy dog. A restored recording keeps every word clear,
  while the hiss, the hum and the cut peaks go. Seven old tapes were found in a box in the cellar,
  and each of them held a voice that nobody had heard for forty years. "
  espeak-ng -v en -s $((140 + SEED * 7 % 40)) -p $((35 + SEED * 13 % 40)) -w voice.wav "$text$text$text"
  sox voice.wav -r $RATE -b 32 -e floating-point speech.wav remix 1 1 rate -v $RATE pad 0 30 trim 0 30
  sox lead.wav speech.wav -b 32 -e floating-point clean0.wav
  sox clean0.wav -b 32 -e floating-point clean.wav gain -n -3
  rm -f voice.wav speech.wav clean0.wav
else
# Ten chords of 3.2 s overlapping by 0.2 s, roots from a seeded walk over a
# minor scale; frequencies from A2.
awk -v seed="$SEED" 'BEGIN {
  srand(seed); split("0 2 3 5 7 8 10 12 14 15", scale, " ")
  for (c = 0; c < 10; ++c) {
    r = 1 + int(rand() * 5)
    n1 = scale[r]; n2 = scale[r + 2]; n3 = scale[r + 4]
    oct = (rand() < 0.5) ? 0 : 12
    printf "%.3f %.3f %.3f %.3f\n", 110 * 2 ^ ((n1 + oct) / 12), 110 * 2 ^ ((n2 + 12) / 12),
           110 * 2 ^ ((n3 + 12) / 12), 0.2 + 0.6 * rand()
  }
}' > chords.txt
i=0
list=""
while read -r f1 f2 f3 swell; do
  h1=$(echo "$f1 * 2" | bc -l); h2=$(echo "$f2 * 3" | bc -l); h3=$(echo "$f3 * 2" | bc -l)
  sox -n -r $RATE -c 6 -b 32 -e floating-point parts.wav synth 3.2 \
    sine "$f1" sine "$f2" sine "$f3" sine "$h1" sine "$h2" sine "$h3"
  sox parts.wav -b 32 -e floating-point chord$i.wav remix 1v0.5,2v0.3,3v0.4,4v0.15,5v0.08,6v0.1 1v0.35,2v0.45,3v0.3,4v0.1,5v0.12,6v0.08 \
    tremolo "$swell" 30 fade q 0.1 3.2 0.3
  list="$list chord$i.wav"
  i=$((i + 1))
done < chords.txt
# One after the other with 0.2 s overlaps (splice), behind 2 s of silence.
# shellcheck disable=SC2086
sox $list -b 32 -e floating-point music.wav splice -q $(awk 'BEGIN { for (i = 1; i < 10; ++i) printf "%.1f,0.1 ", i * 3.0 + 0.1 }') 2>/dev/null
sox music.wav music30.wav trim 0 30
sox lead.wav music30.wav -b 32 -e floating-point clean0.wav
sox clean0.wav -b 32 -e floating-point clean.wav gain -n -3
rm -f parts.wav chord*.wav music.wav music30.wav clean0.wav
fi
rm -f lead.wav

# The damage keeps its level against the programme's: the music's RMS is
# about 0.205 (-13.8 dBFS); speech, with its pauses, sits lower.
rms=$(sox clean.wav -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }')
k=$(echo "$rms / 0.205" | bc -l)
# Hiss: white noise about 13 dB under the programme (-29 dBFS RMS under the music).
ff -f lavfi -i "anoisesrc=color=white:seed=$SEED:amplitude=$(echo "0.079 * $k" | bc -l):sample_rate=$RATE:duration=32" \
  -c:a pcm_f32le noise1.wav
ff -f lavfi -i "anoisesrc=color=white:seed=$((SEED + 1000)):amplitude=$(echo "0.079 * $k" | bc -l):sample_rate=$RATE:duration=32" \
  -c:a pcm_f32le noise2.wav
sox -M noise1.wav noise2.wav -b 32 -e floating-point noise.wav
sox -m -v 1 clean.wav -v 1 noise.wav -b 32 -e floating-point hiss.wav
# The same hiss 16 dB softer (about -45 dBFS RMS under the music).
sox -m -v 1 clean.wav -v 0.158489 noise.wav -b 32 -e floating-point quiet.wav
rm -f noise1.wav noise2.wav noise.wav

# Clipping: 6.5 dB of the peaks cut off at -15 dBFS.
ff -i clean.wav -af volume=-5.2dB -c:a pcm_f32le hot.wav
ff -i hot.wav -af "aeval='clip(val(0),-0.177828,0.177828)|clip(val(1),-0.177828,0.177828)'" -c:a pcm_f32le clip.wav

# Crackle: dense short impulses as a worn disc gives them, in both channels
# on their own: at each sample a new one starts with a chance of 1 in 100,
# lasts 1 to 4 samples, each the last one's mirror image 35 to 65 % as high,
# and starts at a height drawn from an exponential law (about 15 dB under
# the programme in all).
awk -v seed="$SEED" -v rate=$RATE -v dur=32 -v p=0.01 -v m="$(echo "0.2 * $k" | bc -l)" 'BEGIN {
  srand(seed + 2000); n = int(rate * dur)
  printf "; Sample Rate %d\n; Channels 2\n", rate
  for (i = 0; i < n; ++i) {
    for (c = 0; c < 2; ++c) {
      if (left[c] <= 0 && rand() < p) {
        left[c] = 1 + int(rand() * 4)
        h[c] = (rand() < 0.5 ? -1 : 1) * m * (0.25 - log(1 - rand()))
        d[c] = 0.35 + 0.3 * rand()
      }
      if (left[c] > 0) { v[c] = h[c]; h[c] *= -d[c]; --left[c] } else v[c] = 0
    }
    printf "%.6f %.7f %.7f\n", i / rate, v[0], v[1]
  }
}' > crackleline.dat
sox crackleline.dat -b 32 -e floating-point crackleline.wav
sox -m -v 1 clean.wav -v 1 crackleline.wav -b 32 -e floating-point crackle.wav
rm -f crackleline.dat crackleline.wav

# Hum: 50 Hz and harmonics 2 to 5 falling off, about 6 dB under the
# programme (-16 dBFS RMS under the music), with a
# seeded phase per set.
ph=$(awk -v s="$SEED" 'BEGIN { srand(s); printf "%.3f", rand() * 100 }')
sox -n -r $RATE -c 5 -b 32 -e floating-point humparts.wav synth 32 sine 50 0 "$ph" sine 100 0 "$ph" \
  sine 150 0 "$ph" sine 200 0 "$ph" sine 250 0 "$ph"
sox humparts.wav -b 32 -e floating-point humline.wav remix 1v0.5,2v0.25,3v0.3,4v0.12,5v0.15 1v0.5,2v0.25,3v0.3,4v0.12,5v0.15 vol "$(echo "0.31 * $k" | bc -l)"
sox -m -v 1 clean.wav -v 1 humline.wav -b 32 -e floating-point hum.wav
rm -f humparts.wav humline.wav
