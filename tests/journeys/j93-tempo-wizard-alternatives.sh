#!/usr/bin/env bash
# Process > Tempo wizard... on a sox-made loop of clicks at 120 BPM (20 s):
# Yes analyses, No leads to the tempo correction, whose "/ 2" button takes
# the half tempo the analysis offers among its alternatives (the sequence
# list names the alternative, the beat lines fall on every other click);
# Next twice, "Quarter markers" and Apply; Ctrl+S writes the tempo 60 into
# the WAVE file's "tuno" record and a "Quar" cue point on every other
# click (44100 samples apart), the sound untouched.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/clicks.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/click.wav" synth 0.01 sine 2000 vol 0.9 pad 0 0.49
sox $(for i in $(seq 40); do echo "$J_FILES/click.wav"; done) "$src"
rm -f "$J_FILES/click.wav"
sound() { sox -V1 "$1" -t raw - 2>/dev/null | md5sum | awk '{print $1}'; }
before=$(sound "$src")
wav_markers() { python3 "$(dirname "$0")/wav_markers.py" "$1"; }
d_open "$src"
j_open_menu p
read -r mx my _ _ <<<"$(j_popup_rect)"
j_click $((mx + 60)) $((my + 406))
d_dialog '^Tempo and bar wizard'
read -r dx dy dw dh <<<"$D_RECT"
j_note "dialog at $D_RECT"
# Yes: the analysis (and the play); No: the tempo correction.
d_click 442 380
sleep 2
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
d_click 442 442
sleep 1
d_click 442 442
sleep 1
j_grab manipulations
d_click 27 299
j_grab chosen
d_click 442 442
j_wait_no_window '^Tempo and bar wizard' || j_fail "Apply did not close the wizard"
sleep 0.5
j_grab applied
j_move 400 300
j_key ctrl+s
sleep 1.5
j_grab saved
wav_markers "$src" >"$J_FILES/markers.txt"
cp "$J_FILES/markers.txt" "$J_GRABS/"
j_note "the file: $(head -c 160 "$J_FILES/markers.txt" | tr '\n' ' ')"
tempo=$(awk '$1 == "tempo" {print $2}' "$J_FILES/markers.txt")
j_near "${tempo:-0}" 60 0.5 || j_fail "the file's tempo is ${tempo:-none}"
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
[ "$(sound "$src")" = "$before" ] || j_fail "the sound changed"
j_note "took ${SECONDS} s"
j_pass
