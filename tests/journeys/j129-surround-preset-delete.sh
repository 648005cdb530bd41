#!/usr/bin/env bash
# A sox-made 1 kHz tone on track 2 of a new arrangement, put into surround
# and its panner opened (as j38 does). The source dragged to the left front
# corner is saved with the panner's "Save..." as the preset "leftfront";
# dragged on to the right front corner and kept with OK, the export has the
# tone on the right alone. The panner opened again, "leftfront" chosen from
# its preset list and OK: the export has the tone on the left alone. Opened
# once more, "leftfront" chosen and "Delete" clicked, the question answered
# with Enter: the preset's file is gone from the folder, the list holds only
# "Load..." and "Save...", and Delete is greyed out.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_tone_on_second_track
d_window_surround_item 345
PANNER='^Surround Editor'
FIELD=18,26,44 RED=230,30,30
open_panner() {
  d_window_surround_item 326
  j_wait_window "$PANNER" || j_fail "Surround Editor opened no panner (windows: $(j_windows))"
  j_settle 0.2 0.8
  read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
  j_note "panner at $px $py $pw $ph"
}
# The project window brought forward by its caption, right of the panner.
main_window() { j_click 750 92; sleep 0.3; }
# Where a control of the panner's layout stands on screen (its middle).
at_x() { echo $((px + 8 + ($1 * 1521 + 500) / 1000)); }
at_y() { echo $((py + 36 + ($1 * 1594 + 500) / 1000)); }
ok() {
  j_click $((px + 433)) $((py + 387))
  j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
}
# The preset list opened and its entry `$1` (from 0) clicked.
choose_preset() {
  j_click "$(at_x 78)" "$(at_y 225)"
  j_wait_popup 3 || sleep 0.5
  j_settle 0.1 0.4
  j_grab list_$1
  # The entries stand one text line (12 pixels) apart under the box.
  j_click "$(at_x 60)" $(($(at_y 230) + 12 * $1))
  j_settle 0.2 0.8
}
# The name of a window mapped since the names `$1` (j_windows) were taken.
new_window() {
  local i name
  for i in 1 2 3 4 5 6 7 8 9 10; do
    name=$(j_windows | tr '|' '\n' | grep -v '^$' | grep -vxF -f <(echo "$1" | tr '|' '\n' | grep -v '^$') | head -1)
    [ -n "$name" ] && break
    sleep 0.5
  done
  echo "$name"
}
channels() { echo "$(d_rms_db "$1" 2 8 remix 1) $(d_rms_db "$1" 2 8 remix 2)"; }
open_panner
d_panner_source_to_left_front
# "Save..." of the presets asks for the file, in the preset folder.
names=$(j_windows)
j_click "$(at_x 178)" "$(at_y 225)"
dialog=$(new_window "$names")
j_note "the save dialog: $dialog"
[ -n "$dialog" ] || j_fail "Save... asked for no file (windows: $(j_windows))"
j_type_file_name "$(j_window_rect "^$dialog\$")" leftfront
j_wait_no_window "^$dialog\$" || j_fail "the save dialog stayed"
j_settle 0.1 0.5
preset=$(find "$J_HOME" -name leftfront.sur 2>/dev/null | head -1)
[ -n "$preset" ] || j_fail "Save... wrote no leftfront.sur under $J_HOME"
j_note "preset saved as $preset"
# On to the right front corner.
j_grab saved
read -r sx sy sw sh <<<"$(j_box saved "$fx" "$fy" "$fw" "$fh" $RED)"
[ -n "$sx" ] || j_fail "the source is not in the field after the save"
j_drag $((sx + sw / 2)) $((sy + sh / 2)) $((fx + fw + 40)) $((fy - 40))
j_settle 0.1 0.5
ok
main_window
right=$J_FILES/right.wav
d_export "$right"
read -r rl rr <<<"$(channels "$right")"
j_note "right front: L $rl R $rr dB"
d_ge "$(d_sub "$rr" "$rl")" 40 || j_fail "with the source at the right front the right channel is only $(d_sub "$rr" "$rl") dB above the left"
# The preset chosen from the list: the source back at the left front.
open_panner
choose_preset 0
ok
main_window
left=$J_FILES/left.wav
d_export "$left"
read -r ll lr <<<"$(channels "$left")"
j_note "preset leftfront: L $ll R $lr dB"
d_ge "$(d_sub "$ll" "$lr")" 40 || j_fail "after choosing the preset the left channel is only $(d_sub "$ll" "$lr") dB above the right"
# Chosen again and deleted.
open_panner
choose_preset 0
j_grab chosen
names=$(j_windows)
j_click "$(at_x 70)" "$(at_y 258)"
question=$(new_window "$names")
j_note "asked in: $question"
[ -n "$question" ] || j_fail "Delete asked nothing (windows: $(j_windows))"
j_answer "^$question\$" || j_fail "the question stayed"
j_settle 0.1 0.5
[ ! -e "$preset" ] || j_fail "Delete left $preset in the folder"
j_grab deleted
changed=$(j_differs chosen "$(($(at_x 70) - 25))" "$(($(at_y 258) - 8))" 50 16 deleted)
d_ge "$changed" 20 || j_fail "Delete is not greyed out once the last preset went ($changed pixels changed)"
# The list now opens with "Load..." first: choosing it asks for a file.
names=$(j_windows)
choose_preset 0
asked=$(new_window "$names")
j_note "the first entry now opens: $asked"
[ -n "$asked" ] || j_fail "the list's first entry after the delete is not Load... (windows: $(j_windows))"
j_answer "^$asked\$" Escape || j_fail "the file dialog of Load... stayed"
ok
j_note "took ${SECONDS} s"
j_pass
