#!/usr/bin/env bash
# Process > Tempo wizard... on a sox-made wave whose clicks begin after 6 s
# of silence (eighths at 120 BPM, a click every 11025 samples, for 20 s):
# Yes analyses from where the regular clicks begin, so the wave display
# shows beat lines on the clicks and none over the silence before them; No,
# Next twice, "Quarter markers" and Apply; Ctrl+S then writes "Quar" cue
# points on the clicks only, none in the silence, the sound untouched.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/late.wav
period=11025
silence=264600
sox -D -n -r 44100 -c 2 -b 16 "$J_FILES/long.wav" synth 0.01 sine 2000 vol 0.9 pad 0 1
sox -D "$J_FILES/long.wav" "$J_FILES/click.wav" trim 0 ${period}s
# (sox counts a synth's frames at a rate of its own: the silence too is cut
# to its frames from a file at 44100 Hz.)
sox -D -n -r 44100 -c 2 -b 16 "$J_FILES/quiet.wav" synth 7 sine 0 vol 0
sox -D "$J_FILES/quiet.wav" "$J_FILES/silence.wav" trim 0 ${silence}s
sox -D "$J_FILES/silence.wav" $(for i in $(seq 80); do echo "$J_FILES/click.wav"; done) "$src"
rm -f "$J_FILES/click.wav" "$J_FILES/long.wav" "$J_FILES/silence.wav" "$J_FILES/quiet.wav"
[ "$(soxi -s "$src")" -eq $((silence + 80 * period)) ] || j_fail "sox made $(soxi -s "$src") frames"
before=$(d_samples_md5 "$src")
d_tempo_wizard "$src"
j_grab start
# The first column (from the rectangle's left) of the w x h rectangle at
# x, y of a grab that holds colour "r,g,b"; -1 when none does.
first_column() {
  local row
  row=$(convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -fill black +opaque "rgb($6)" -fill white \
    -opaque "rgb($6)" -scale "$4x1!" txt:-)
  awk -F'[,: ]+' 'NR > 1 && $0 !~ /#000000/ && !found {print $1; found = 1} END {if (!found) print -1}' <<<"$row"
}
# Yes: the analysis. The wave display shows the clicks as dark lines from
# where they begin; the beat lines (green) begin there too, none over the
# silence before (a beat of the clicks is some 40 pixels wide).
d_click 442 380
sleep 2
j_grab analysis
# (A band above the display's zero line, which is drawn in the wave's colour.)
wave=$(first_column analysis $((dx + 16)) $((dy + 75)) 570 30 40,60,120)
beats=$(first_column analysis $((dx + 16)) $((dy + 75)) 570 30 0,160,0)
j_note "the clicks begin at column $wave, the beat lines at $beats"
[ "$wave" -gt 100 ] || j_fail "the display shows no silence before the clicks (they begin at column $wave)"
[ "$beats" -ge $((wave - 3)) ] || j_fail "beat lines over the silence: from column $beats, the clicks from $wave"
[ "$beats" -le $((wave + 60)) ] || j_fail "the beat lines begin at column $beats, the clicks at $wave"
# No: the tempo correction; Next: the bar start; Next: the manipulations;
# "Quarter markers", Apply.
d_click 530 380
sleep 0.5
d_tempo_wizard_quarter_markers
d_save_read_markers "$src" saved markers.txt
# The quarter markers: at least 30, none in the silence, each on a click.
result=$(awk -v s=$period -v from=$silence '$1 == "Quar" {
    c++; if ($2 < from - 300) {print "in the silence at " $2; exit}
    d = ($2 - from) % s; if (d > s / 2) d -= s
    if (d < -300 || d > 300) {print "off the clicks at " $2 " by " d; exit}
  } END {if (c < 30) print "only " c; else print "ok"}' "$J_FILES/markers.txt" | head -1)
[ "$result" = ok ] || j_fail "the quarter markers: $result"
[ "$(d_samples_md5 "$src")" = "$before" ] || j_fail "the sound changed"
j_note "took ${SECONDS} s"
j_pass
