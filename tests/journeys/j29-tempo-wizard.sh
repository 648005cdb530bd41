#!/usr/bin/env bash
# Process > Tempo wizard... on a sox-made loop of clicks at 120 BPM (20 s):
# the wizard opens on its start page over the wave, Yes analyses and plays
# (the tempo display reads 120 BPM, beat lines on the clicks), No leads to
# the tempo correction where T taps six beats half a second apart while it
# plays (the tap marks show) and Reset takes the analysis' choice back,
# Next to the bar start (bar:beat labels), where the bar start is tapped
# while it plays, and the manipulations, where the file information is chosen with "Bar
# markers" and "Quarter markers"; Apply puts the markers into the ruler,
# Undo takes them away with the tempo (Ctrl+S writes the file without
# either) and Redo brings them back; Ctrl+S then writes the
# tempo 120 into the WAVE file's "tuno" record and "Bar" and "Quar" cue
# points every 4 beats and every beat (88200 and 22050 samples apart), the
# sound untouched.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
# Process > Tempo wizard... with the mouse.
d_tempo_wizard_on_clicks "$J_FILES/clicks.wav"
# "ok" when the markers of the label lie `step` samples apart (±300; the
# first and the last beat, at the ends of the analysed range, aside),
# at least `least` of them.
spaced() {
  awk -v l="$2" -v s="$3" -v n="$4" '$1 == l {p[c++] = $2} END {
    if (c < n) {print "only " c; exit}
    for (i = 2; i < c - 1; i++) if (p[i] - p[i - 1] < s - 300 || p[i] - p[i - 1] > s + 300) {print "gap " p[i] - p[i - 1]; exit}
    print "ok"}' "$1"
}
j_grab start
# The wave display shows the clicks as dark lines on its light ground.
[ "$(j_count start $((dx + 16)) $((dy + 60)) 570 110 40,60,120)" -gt 300 ] || j_fail "the wizard shows no wave"
# Yes: the analysis, then the play with the metronome.
d_click 442 380
sleep 2
j_grab analysis
# The beats as green lines, one on each click: about 14 in the 7 s shown.
[ "$(j_count analysis $((dx + 16)) $((dy + 60)) 570 110 0,160,0)" -gt 600 ] || j_fail "no beat lines after the analysis"
# No: the tempo correction; six taps half a second apart while it plays.
d_click 530 380
sleep 0.5
j_grab correction
xdotool key --delay 500 t t t t t t
j_grab tapping
[ "$(j_count tapping $((dx + 16)) $((dy + 60)) 570 110 0,0,255)" -gt 100 ] || j_fail "the taps show no marks"
sleep 3
j_grab tapped
# Taps that meet none of the analysed beats are followed again at their
# tempo (its own grid where nothing follows it): Reset takes the
# analysis' choice back.
d_click 165 354
sleep 0.5
j_grab reset
# Next: the bar start, with bar:beat labels in red; Next: the manipulations.
d_click 442 442
sleep 1
j_grab bar
[ "$(j_count bar $((dx + 16)) $((dy + 60)) 570 110 255,0,0)" -gt 100 ] || j_fail "the bar start page shows no bars"
# "Tap bar start" while it plays: the range is followed again and the bars
# start on the tapped beat (the markers below stay four beats apart).
d_click 72 313
sleep 1
j_grab bartapped
[ "$(j_count bartapped $((dx + 16)) $((dy + 60)) 570 110 255,0,0)" -gt 100 ] || j_fail "no bars after the bar start was tapped"
[ "$(j_count bartapped $((dx + 16)) $((dy + 60)) 570 110 0,160,0)" -gt 300 ] || j_fail "no beat lines after the bar start was tapped"
# Next, "Bar markers" and "Quarter markers", then Apply.
d_tempo_wizard_apply_markers 279 299
# The markers show as gold flags along the ruler; Undo takes them back,
# Redo brings them again.
flags() { j_count "$1" 8 100 740 40 255,215,0; }
applied=$(flags applied)
j_note "gold in the ruler after Apply: $applied"
[ "$applied" -gt 200 ] || j_fail "the ruler shows no markers after Apply"
j_move 400 300
j_key ctrl+z
j_settle 0.1 0.5
j_grab undone
[ "$(flags undone)" -lt 20 ] || j_fail "after Undo the ruler still shows $(flags undone) gold pixels of markers"
# Undo takes the file tempo back with the markers: saved then, the file
# holds neither (the clicks had no tempo record).
d_save_read_markers "$src" undone-saved undone.txt
tempo=$(awk '$1 == "tempo" {print $2}' "$J_FILES/undone.txt")
j_near "${tempo:-0}" 0 0.001 || j_fail "after Undo the file's tempo is still $tempo"
! grep -qE '^(Bar|Quar) ' "$J_FILES/undone.txt" || j_fail "after Undo the file holds bar or quarter markers"
j_move 400 300
j_key ctrl+y
j_settle 0.1 0.5
j_grab redone
[ "$(flags redone)" -gt 200 ] || j_fail "Redo did not bring the markers back"
# Saved with Ctrl+S, the file holds them and the tempo, the sound as it was.
d_save_read_markers "$src" saved markers.txt
tempo=$(awk '$1 == "tempo" {print $2}' "$J_FILES/markers.txt")
j_near "${tempo:-0}" 120 0.5 || j_fail "the file's tempo is ${tempo:-none}"
[ "$(spaced "$J_FILES/markers.txt" Quar 22050 36)" = ok ] ||
  j_fail "the quarter markers: $(spaced "$J_FILES/markers.txt" Quar 22050 36)"
[ "$(spaced "$J_FILES/markers.txt" Bar 88200 9)" = ok ] ||
  j_fail "the bar markers: $(spaced "$J_FILES/markers.txt" Bar 88200 9)"
[ "$(d_samples_md5 "$src")" = "$before" ] || j_fail "the sound changed"
j_note "took ${SECONDS} s"
j_pass
