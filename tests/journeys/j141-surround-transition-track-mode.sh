#!/usr/bin/env bash
# A surround transition chosen with Shift from a crossfade's menu, with
# "SaveSurroundTransitions" set in the program's settings, lands on the
# first two tracks rather than on the objects: both tracks show their
# position curves, and the first track's sound moves where the file puts
# it. Two sox-made tones imported with Ctrl+I overlap by a second on the
# first track (as j143 makes them) and get a 500 ms crossfade; "Front to
# rear.sut" in the preset folder keeps the source in the middle across and
# sends it from the front (its first second) to the rear (from a second and
# a half). Shift+Return on its menu item: both tracks' V switches light and
# their lanes show the curves, and the export carries the first tone in
# both channels alike (the centre) and the second in opposite phase (the
# rear, as matrix surround puts it).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_ini_set "$RESTORIX_HOME/restorix.ini" Setup SaveSurroundTransitions 1
folder=$RESTORIX_HOME/fx-preset
mkdir -p "$folder"
# Lists A and B: the first track's place across and front to back (1 the
# front, 0 the rear) over the transition's five seconds; C and D the
# second track's, rising across and from the rear to the front.
cat >"$folder/Front to rear.sut" <<'SUT'
[SurroundListA]
pointA000=0.000000 0.500000
pointA001=1.000000 0.500000
[SurroundListB]
pointB000=0.000000 1.000000
pointB001=0.200000 1.000000
pointB002=0.300000 0.000000
pointB003=1.000000 0.000000
[SurroundListC]
pointC000=0.000000 0.200000
pointC001=1.000000 0.800000
[SurroundListD]
pointD000=0.000000 0.000000
pointD001=1.000000 1.000000
SUT
d_two_tones_overlapping
d_crossfade_editor
d_crossfade_500_exp
d_crossfade_ok
j_grab before
# The crossfade's menu, its last item, the first file after "None",
# "None (reset crossfade)" and "Apply to all other"; Return with Shift.
j_move 440 200
xdotool click 3
j_wait_popup || j_fail "a right click on the crossfade opened no menu"
j_settle 0.1 0.3
j_key Up Right
j_settle 0.1 0.3
j_key Down Down Down
j_settle 0.1 0.3
j_grab submenu
xdotool keydown shift
sleep 0.2
xdotool key Return
sleep 0.2
xdotool keyup shift
j_wait_no_popup || j_fail "the menu stayed open"
j_settle 0.2 1
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended after the transition"
j_grab applied
# Both tracks' "V" switches are lit: their curves are shown to be reshaped.
for y in 155 329; do
  [ "$(j_count applied 86 $((y - 6)) 12 12 48,160,48)" -gt 50 ] || j_fail "the V switch at y $y is not lit"
done
# Both tracks' lanes (track 1 from y 130, track 2 from y 305) show the
# position curves: across in cyan, front to back in green. Before the
# choice track 2 showed none.
CYAN=0,255,255 GREEN=64,192,64
for lane in "1 130" "2 305"; do
  read -r n y <<<"$lane"
  across=$(j_count applied 130 "$y" 620 165 $CYAN) depth=$(j_count applied 130 "$y" 620 165 $GREEN)
  j_note "track $n: $across pixels of the curve across, $depth of the one front to back"
  [ "$across" -gt 150 ] || j_fail "track $n shows no curve of its place across ($across pixels)"
  [ "$depth" -gt 150 ] || j_fail "track $n shows no curve of its place front to back ($depth pixels)"
done
[ "$(j_count before 130 305 620 165 $GREEN)" -eq 0 ] || j_fail "track 2 showed a curve before the choice"
after=$J_FILES/after.wav
d_export "$after"
[ "$(j_channels "$after")" -eq 2 ] || j_fail "the export has $(j_channels "$after") channels, not two"
# The first tone alone, in front: both channels alike (their difference
# silent). The second alone, at the rear: in opposite phase (their sum
# silent).
sum=$J_FILES/sum.wav diff=$J_FILES/diff.wav
sox "$after" "$sum" remix 1,2
sox "$after" "$diff" remix 1,2v-1
for c in "0.2 0.8 $sum $diff 500 front" "1.7 2.3 $diff $sum 3000 rear"; do
  read -r from to heard silent hz where <<<"$c"
  level=$(d_rms_db "$heard" "$from" "$to") rest=$(d_rms_db "$silent" "$from" "$to") freq=$(d_freq "$heard" "$from" "$to")
  j_note "$from..$to s, $where: $level dB at $freq Hz, the other way $rest dB"
  d_ge "$level" -30 && j_near "$freq" "$hz" 30 && d_ge "$level" "$(awk -v v="$rest" 'BEGIN {print v + 40}')" ||
    j_fail "from $from s the $hz Hz tone is not $where ($level dB at $freq Hz, the other way $rest dB)"
done
j_pass
