#!/usr/bin/env bash
# Process > Tempo wizard... on a sox-made loop of clicks at 120 BPM (20 s):
# Yes analyses, No leads to the tempo correction, whose "/ 2" button takes
# the half tempo the analysis offers among its alternatives (the sequence
# list names the alternative, the beat lines fall on every other click);
# Next twice, "Quarter markers" and Apply; Ctrl+S writes the tempo 60.000
# into the WAVE file's "tuno" record (the clicks lie exactly 22050 samples
# apart: the tempo is measured on them, not read some thousandths off)
# and a "Quar" cue point on every other click (44100 samples apart), the
# sound untouched.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
# Yes: the analysis (and the play); No: the tempo correction.
d_tempo_wizard_analysed "$J_FILES/clicks.wav"
j_grab analysis
d_click 530 380
sleep 0.5
j_grab correction
# "/ 2": the half tempo, its beats on every other click (the green lines
# thin out to half as many).
lines() { j_count "$1" $((dx + 16)) $((dy + 75)) 570 100 0,160,0; }
full=$(lines correction)
d_click 337 263
sleep 1
j_grab halved
half=$(lines halved)
j_note "beat-line pixels: $full at the analysed tempo, $half halved"
[ "$half" -gt 100 ] || j_fail "no beat lines after halving the tempo"
[ $((half * 10)) -lt $((full * 7)) ] || j_fail "halving the tempo left $half of $full beat-line pixels"
# Next: the bar start; Next: the manipulations; "Quarter markers", Apply.
d_tempo_wizard_quarter_markers
d_save_read_markers "$src" saved markers.txt
tempo=$(awk '$1 == "tempo" {print $2}' "$J_FILES/markers.txt")
[ "$tempo" = 60.000 ] || j_fail "the file's tempo is ${tempo:-none}, not 60.000"
# The quarter markers: every other click, at least 15 (the first and the
# last, at the ends of the analysed range, aside).
result=$(awk '$1 == "Quar" {p[c++] = $2} END {
    if (c < 15) {print "only " c; exit}
    for (i = 1; i < c - 1; i++) {
      d = p[i] % 22050; if (d > 11025) d -= 22050
      if (d < -300 || d > 300) {print "off the clicks at " p[i]; exit}
      if (i > 1 && (p[i] - p[i - 1] < 43800 || p[i] - p[i - 1] > 44400)) {print "gap " p[i] - p[i - 1]; exit}
    }
    print "ok"}' "$J_FILES/markers.txt")
[ "$result" = ok ] || j_fail "the quarter markers: $result"
[ "$(d_samples_md5 "$src")" = "$before" ] || j_fail "the sound changed"
j_note "took ${SECONDS} s"
j_pass
