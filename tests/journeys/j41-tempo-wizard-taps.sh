#!/usr/bin/env bash
# Process > Tempo wizard... on sox-made clicks at 137 BPM (20 s, a click
# every 19314 samples): Yes analyses and plays (the tempo display reads
# 137 BPM), No leads to the tempo correction, where T taps six beats 438 ms
# apart while it plays, at whatever phase the user hits: the wizard follows
# the clicks again at the tapped tempo (or keeps the analysis' beats when
# the taps meet them), so the beats stay on the clicks. Next twice, "Quarter
# markers" and Apply; Ctrl+S then writes the tempo 137 into the WAVE file's
# "tuno" record and a "Quar" cue point on every click, the sound untouched.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/clicks137.wav
period=19314
# (sox counts a synth's frames at a rate of its own: the click is cut to
# its frames from a file at 44100 Hz.)
sox -n -r 44100 -c 2 -b 16 "$J_FILES/long.wav" synth 0.01 sine 2000 vol 0.9 pad 0 1
sox "$J_FILES/long.wav" "$J_FILES/click.wav" trim 0 ${period}s
sox $(for i in $(seq 46); do echo "$J_FILES/click.wav"; done) "$src"
rm -f "$J_FILES/click.wav" "$J_FILES/long.wav"
[ "$(soxi -s "$src")" -eq $((46 * period)) ] || j_fail "sox made $(soxi -s "$src") frames, not $((46 * period))"
before=$(d_samples_md5 "$src")
# "ok" when at least `least` markers of the label lie on the clicks (within
# 300 samples of a multiple of the period; the first and the last, at the
# ends of the analysed range, aside) one period apart.
on_clicks() {
  awk -v l="$2" -v s="$3" -v n="$4" '$1 == l {p[c++] = $2} END {
    if (c < n) {print "only " c; exit}
    for (i = 1; i < c - 1; i++) {
      d = p[i] % s; if (d > s / 2) d -= s
      if (d < -300 || d > 300) {print "off the clicks at " p[i] " by " d; exit}
      if (i > 1 && (p[i] - p[i - 1] < s - 300 || p[i] - p[i - 1] > s + 300)) {print "gap " p[i] - p[i - 1] " at " p[i]; exit}
    }
    print "ok"}' "$1"
}
d_tempo_wizard "$src"
j_grab start
# Yes: the analysis, then the play with the metronome; the beats as green
# lines on the clicks.
d_click 442 380
sleep 2
j_grab analysis
[ "$(j_count analysis $((dx + 16)) $((dy + 60)) 570 110 0,160,0)" -gt 600 ] || j_fail "no beat lines after the analysis"
# No: the tempo correction; six taps at the clicks' tempo while it plays.
d_click 530 380
sleep 0.5
xdotool key --delay 438 t t t t t t
j_grab tapping
[ "$(j_count tapping $((dx + 16)) $((dy + 60)) 570 110 0,0,255)" -gt 100 ] || j_fail "the taps show no marks"
# The series ends after a pause; the beats are followed again.
sleep 3
j_grab tapped
[ "$(j_count tapped $((dx + 16)) $((dy + 60)) 570 110 0,160,0)" -gt 600 ] || j_fail "no beat lines after the taps"
# Next: the bar start; Next: the manipulations; "Quarter markers", Apply.
d_tempo_wizard_quarter_markers
[ "$(j_count applied 8 100 740 40 255,215,0)" -gt 200 ] || j_fail "the ruler shows no markers after Apply"
d_save_read_markers "$src" saved markers.txt
tempo=$(awk '$1 == "tempo" {print $2}' "$J_FILES/markers.txt")
j_near "${tempo:-0}" 137 0.5 || j_fail "the file's tempo is ${tempo:-none}"
result=$(on_clicks "$J_FILES/markers.txt" Quar $period 40)
[ "$result" = ok ] || j_fail "the quarter markers: $result"
[ "$(d_samples_md5 "$src")" = "$before" ] || j_fail "the sound changed"
j_note "took ${SECONDS} s"
j_pass
