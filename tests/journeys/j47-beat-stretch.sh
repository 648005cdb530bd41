#!/usr/bin/env bash
# Process > Resampling / Timestretching... on a sox-made file of clicks at
# 120 BPM (10 s) that has no beat markers: "Beat marker stretching" with
# the time factor 1.25 and OK analyse the clicks, give the file its "Beat"
# markers (they show as flags along the ruler) and stretch it between
# them: the file is 1.25 times as long and every click lies 1.25 times as
# far from the start, each one once (a stretch that ignores the beats
# puts them up to 20 ms off). Ctrl+Z brings back the file's length and
# samples; saved then, the file holds a "Beat" cue point at each click
# and at its ends, the markers the analysis made.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/clicks.wav
# Without dither (-D): sox dithers with a random seed, so each run would
# stretch another file.
sox -D -n -r 44100 -c 1 -b 16 "$J_FILES/click.wav" synth 0.005 sine 3000 vol 0.8 pad 0 0.495
sox -D $(for i in $(seq 20); do echo "$J_FILES/click.wav"; done) "$src"
rm -f "$J_FILES/click.wav"
# Where the clicks of a file begin, in samples: the first loud sample after
# a tenth of a second of quiet.
clicks() {
  sox -V1 "$1" -t raw -e signed -b 16 -c 1 - | python3 -c '
import sys, struct
data = sys.stdin.buffer.read()
v = struct.unpack("<%dh" % (len(data) // 2), data)
last = -10**9
for i, x in enumerate(v):
    if abs(x) < 4000: continue
    if i - last > 4410: print(i)
    last = i'
}
# The "Beat" cue points of a WAVE file, one position a line.
beat_cues() { python3 "$(dirname "$0")/wav_markers.py" "$1" | awk 'tolower($1) == "beat" {print $2}'; }
# "ok" when every click of the list is within `tol` samples of one of the
# expected positions (the clicks of the source times the factor) and
# there is one for each.
placed() {
  awk -v f="$2" -v tol="$3" -v n=20 'NR == FNR {e[c++] = $1 * f; next} {h[k++] = $1} END {
    if (k != n) {print "found " k " of " n; exit}
    for (i = 0; i < n; i++) {d = h[i] - e[i]; if (d > tol || -d > tol) {print "click " i " at " h[i] " not " e[i]; exit}}
    print "ok"}' "$1" "$4"
}
clicks "$src" >"$J_FILES/source-clicks.txt"
[ "$(wc -l <"$J_FILES/source-clicks.txt")" = 20 ] || j_fail "the source has $(wc -l <"$J_FILES/source-clicks.txt") clicks"
cp "$src" "$J_FILES/original.wav"
d_open "$src"
j_grab opened
d_menu p r
d_dialog '^Resampling / Time Stretching / Pitch Shifting'
j_grab dialog
# "Beat marker stretching" from the algorithm list (its fifth entry, by
# the keys: a click into a list still opening would pick its neighbour),
# then the factor.
d_click 134 38
j_wait_popup || j_fail "the algorithm list did not open"
j_grab algorithms
j_key Home Down Down Down Down Return
j_wait_no_popup || j_fail "the algorithm list stayed open"
j_grab beat-mode
d_field 130 70 1.25
j_grab typed
d_click 444 316
j_wait_no_window '^Resampling / Time' || j_fail "OK did not close the dialog"
j_settle 0.2 1
j_grab stretched
# The beat markers as flags along the ruler.
flags=$(j_count stretched 8 100 740 40 255,215,0)
j_note "gold in the ruler: $flags"
out=$J_FILES/stretched.wav
d_export "$out"
j_grab exported
frames=$(j_frames "$out")
j_note "$frames frames, 551250 expected"
j_near "$frames" 551250 2 || j_fail "the stretched file has $frames frames, not 551250"
clicks "$out" >"$J_FILES/stretched-clicks.txt"
cp "$J_FILES/stretched-clicks.txt" "$J_GRABS/" 2>/dev/null || true
result=$(placed "$J_FILES/source-clicks.txt" 1.25 660 "$J_FILES/stretched-clicks.txt")
[ "$result" = ok ] || j_fail "the stretched clicks: $result"
[ "$flags" -gt 100 ] || j_fail "the ruler shows no beat markers"
# Ctrl+Z: an export holds the source's samples and length again.
d_undo_check "$J_FILES/original.wav"
[ "$(j_frames "$J_FILES/undone.wav")" = 441000 ] || j_fail "after Undo the length is $(j_frames "$J_FILES/undone.wav")"
# The beat markers the analysis made stay with the material: saved now,
# the file holds a "Beat" cue point at each click and at its ends.
j_move 400 300
j_key ctrl+s
j_settle 0.3 1.5
j_grab saved
beat_cues "$src" >"$J_FILES/beats.txt"
cp "$J_FILES/beats.txt" "$J_GRABS/" 2>/dev/null || true
j_note "beat cues: $(tr '\n' ' ' <"$J_FILES/beats.txt" | head -c 200)"
result=$(awk -v f=1 -v tol=220 -v end=441000 'NR == FNR {e[c++] = $1 * f; next} {b[k++] = $1} END {
  if (b[0] != 0 || b[k - 1] != end) {print "the ends are not marked"; exit}
  for (i = 0; i < c; i++) {hit = 0; for (j = 0; j < k; j++) {d = b[j] - e[i]; if (d <= tol && -d <= tol) hit = 1}
    if (!hit) {print "no beat marker at the click at " e[i]; exit}}
  print "ok"}' "$J_FILES/source-clicks.txt" "$J_FILES/beats.txt")
[ "$result" = ok ] || j_fail "the saved beat markers: $result"
[ "$(d_samples_md5 "$src")" = "$(d_samples_md5 "$J_FILES/original.wav")" ] || j_fail "the saved file's sound changed"
j_note "took ${SECONDS} s"
j_pass
