#!/usr/bin/env bash
# Copy and Paste between plug-in chain editors. Two sox-made tones, 1 kHz
# on track 1 and 3 kHz on track 2, exported once as they are; the test
# gain plug-in (its default bank doubles its gain) lies in the user's VST
# folder. In Window > Mixer:
#   - track 2's chain editor (a right click on its empty plug-in slot)
#     shows Paste disabled: nothing was copied yet; Cancel closes it;
#   - the master's chain editor (a right click on the master's plug-in
#     switch): Insert puts the plug-in into the master's chain, Copy takes
#     the chain of its row, and Delete takes the plug-in out again, OK;
#   - track 1's chain editor shows Paste enabled, and Paste puts the copied
#     plug-in into track 1's chain (its row appears); OK.
# The export then holds the 1 kHz tone 6.02 dB over the plain one and the
# 3 kHz tone as it was: the paste made track 1's own plug-in, which
# outlived the copied one, and went into track 1's chain alone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
d_open_mixer
ox=$((mx + 3 + 40)) oy=$((my + 23))
master=$((mx + 40 + mstrips))
at() { j_click $((cx + $1)) $((cy + $2)); }
INSERT="270 62" DELETE="270 91" OK="406 299" ROW2="120 84" COPY="171 38" PASTE="217 38"
# Black pixels of the Paste button's caption (none while it is disabled).
paste_caption() { j_count "$1" $((cx + 204)) $((cy + 32)) 28 12 0,0,0; }
# The editor of a track's empty slot ($1: 0 track 1, 1 track 2).
open_track_editor() {
  j_click $((ox + 49 + 57 * $1)) $((oy + 277)) 3
  local caption="^Plug-ins - Track $(($1 + 1))"
  j_wait_window "$caption" || j_fail "a right click on track $(($1 + 1))'s empty slot opened no chain editor (windows: $(j_windows))"
  j_settle 0.2 0.8
  read -r cx cy cw ch <<<"$(j_window_rect "$caption")"
  j_note "track $(($1 + 1))'s chain editor at $cx $cy"
}

open_track_editor 1
j_grab nothing_copied
black=$(paste_caption nothing_copied)
j_note "Paste's caption before a copy: $black black pixels"
[ "$black" -lt 5 ] || j_fail "Paste is enabled before anything was copied ($black black pixels)"
at $D_CHAIN_CANCEL
j_wait_no_window '^Plug-ins - Track 2' || j_fail "Cancel left track 2's chain editor open"
j_settle 0.1 0.5

d_master_chain_editor
at $INSERT
j_settle 0.1 0.5
at $COPY
j_settle 0.1 0.5
j_grab master_copied
black=$(paste_caption master_copied)
[ "$black" -gt 5 ] || j_fail "Copy did not enable Paste in its own editor ($black black pixels)"
at $ROW2
at $DELETE
j_settle 0.1 0.5
at $OK
j_wait_no_window "$caption" || j_fail "OK left the master's chain editor open"
j_settle 0.1 0.5

open_track_editor 0
j_grab copied
black=$(paste_caption copied)
j_note "Paste's caption after the copy: $black black pixels"
[ "$black" -gt 5 ] || j_fail "Paste is disabled in track 1's editor after Copy ($black black pixels)"
at $PASTE
j_settle 0.1 0.5
j_grab pasted
d=$(j_differs copied $((cx + 17)) $((cy + 78)) 200 40 pasted)
j_note "Paste changed $d pixels of the active list"
[ "$d" -gt 20 ] || j_fail "Paste put no row into track 1's chain ($d pixels changed)"
at $OK
j_wait_no_window '^Plug-ins - Track 1' || j_fail "OK left track 1's chain editor open"
j_settle 0.1 0.5

d_export_arrangement pasted
low_now=$(d_tone_level pasted 800-1250) high_now=$(d_tone_level pasted 2500-3500)
j_note "pasted: 1k $low_now dB (plain $low), 3k $high_now dB (plain $high)"
j_near "$(d_sub "$low_now" "$low")" 6.02 0.05 ||
  j_fail "track 1's tone is $(d_sub "$low_now" "$low") dB over the plain one, not 6.02 (the pasted plug-in)"
j_near "$(d_sub "$high_now" "$high")" 0 0.05 ||
  j_fail "track 2's tone changed by $(d_sub "$high_now" "$high") dB"
j_note "took ${SECONDS} s"
j_pass
