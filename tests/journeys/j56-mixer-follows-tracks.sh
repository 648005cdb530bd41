#!/usr/bin/env bash
# Two sox-made mono tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement (imported as j53 does), the mixer console open (Window >
# Mixer). The first track, marked with a drag in its lane, goes with
# Edit > Tracks > "Delete Track(s)": the second strip's place in the console
# empties (the 3 kHz track's strip moves to the first place) and the export
# holds the 3 kHz tone alone. Ctrl+Z brings the track back and the second
# strip with it; the export holds both tones again. Deleted once more, a
# track added with Edit > Tracks > "Add a stereo track" brings a second strip
# back. The first strip now stands for the 3 kHz track: its pan knob,
# dragged left with the mouse, takes the 3 kHz tone's right side down in
# the export and leaves its left side as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
# The exports, from the arrangement (a click in track 2's lane right of the
# console): RMS of seconds 3..9 of one side around one tone.
level() { d_rms_db "$J_FILES/$1.wav" 3 9 remix "$2" sinc "$3"; }
both() { d_rms_db "$J_FILES/$1.wav" 3 9 remix 1,2 sinc "$2"; }
d_export_arrangement plain
d_open_mixer
# The strips' client origin: inside the frame's edge and caption, after
# the 40-pixel head, 60 pixels a strip; the second strip's place.
ox=$((mx + 3 + 40)) oy=$((my + 23))
strip2() { echo $((ox + 62)) $((oy + 4)) 56 590; }
j_grab console
# The first track marked by a drag in its lane where the console leaves
# it in sight, then Edit > Tracks > "Delete Track(s)" by its letters.
delete_first_track() {
  j_drag 870 250 945 250
  j_open_menu e
  j_key s d
  j_wait_no_popup || j_fail "the Edit menu stayed"
}
# Edit > Tracks > "Add a stereo track" (the submenu's first item), from
# the arrangement.
add_track() {
  j_click 1000 480
  j_open_menu e
  j_key s Return
  j_wait_no_popup || j_fail "the Edit menu stayed"
}
delete_first_track
j_grab deleted_menu
d_export_arrangement deleted
j_grab deleted
d=$(j_differs console $(strip2) deleted)
[ "$d" -gt 800 ] || j_fail "the second strip stayed after the first track was deleted ($d pixels changed)"
j_click 1000 480
j_key ctrl+z
d=$(j_wait_differs deleted $(strip2) undone more 800) || j_fail "after Ctrl+Z the second strip did not come back ($d pixels)"
j_note "undone: $d pixels of the second place changed"
d_export_arrangement undone
delete_first_track
d=$(j_wait_differs console $(strip2) again more 800) || j_fail "the second strip stayed after the second deletion ($d pixels)"
add_track
d=$(j_wait_differs again $(strip2) added more 800) || j_fail "no second strip appeared for the added track ($d pixels)"
j_note "added: $d pixels of the second place changed"
# Strip 1's pan knob, dragged left of its centre, points left.
j_drag $((ox + 30)) $((oy + 14)) $((ox + 30 - 50)) $((oy + 14))
j_settle 0.1 0.5
j_grab panned
d_export_arrangement panned
for f in plain deleted undone panned; do
  j_note "$f: 1k L $(level $f 1 800-1250) R $(level $f 2 800-1250), 3k L $(level $f 1 2500-3500) R $(level $f 2 2500-3500)"
done
low=$(both plain 800-1250) high_l=$(level plain 1 2500-3500) high_r=$(level plain 2 2500-3500)
d_ge "$low" -30 && d_ge "$high_l" -30 || j_fail "the first export lacks a tone"
d_ge -60 "$(both deleted 800-1250)" || j_fail "the deleted track's 1 kHz tone still sounds"
j_near "$(d_sub "$(both deleted 2500-3500)" "$(both plain 2500-3500)")" 0 0.05 || j_fail "the deletion changed the 3 kHz tone"
j_near "$(d_sub "$(both undone 800-1250)" "$low")" 0 0.05 || j_fail "after Ctrl+Z the 1 kHz tone is not back"
j_near "$(d_sub "$(level panned 1 2500-3500)" "$high_l")" 0 0.1 || j_fail "the pan changed the 3 kHz tone's left side"
d_ge "$(d_sub "$high_r" "$(level panned 2 2500-3500)")" 3 || j_fail "strip 1's pan knob did not take the 3 kHz tone's right side down"
j_note "took ${SECONDS} s"
j_pass
