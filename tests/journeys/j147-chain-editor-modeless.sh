#!/usr/bin/env bash
# The main window stays usable while a track's plug-in chain editor is
# open. Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2, exported
# once as they are; the test gain plug-in (its default bank doubles its
# gain) lies in the user's VST folder and the play parameters send what
# plays to the file output. In Window > Mixer a right click on track 1's
# empty plug-in slot opens the chain editor "Plug-ins - Track 1" (a second
# right click opens no second one, while track 2's slot opens track 2's own
# beside it), and with it open: a click in the arrangement moves the cursor there (seen on
# screen); Insert puts the plug-in into the chain; the space bar, given to
# the arrangement window after Home, plays and stops the arrangement from
# its start, and K exports it. Both files hold the 1 kHz tone 6.02 dB over the plain export and the
# 3 kHz tone as it was. The editor is still open afterwards, and OK closes
# it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_gain.so
d_file_output
d_open_mixer
ox=$((mx + 3 + 40)) oy=$((my + 23))
d_chain_editor
# One editor per chain: the same right click again brings the open one to
# the front instead of a second editor on the same chain.
j_click $((ox + 49)) $((oy + 277)) 3
j_settle 0.3 1.5
editors=$(j_mapped_windows | awk -F'\t' '$3 ~ /^Plug-ins - Track 1/' | wc -l)
j_note "$editors chain editor(s) of track 1 after the second right click"
[ "$editors" -eq 1 ] || j_fail "a second right click opened $editors chain editors on track 1's chain"
j_drag $((cx + 200)) $((cy + 8)) $((cx + 760)) $((cy + 8))
j_settle 0.2 0.8
read -r cx cy cw ch <<<"$(j_window_rect '^Plug-ins - Track 1')"
j_note "chain editor dragged to $cx $cy"
# Right of the strips: the console's columns end 40 + mstrips pixels in.
[ "$cx" -gt $((mx + 3 + 40 + mstrips)) ] || j_fail "the chain editor's caption did not drag it (at $cx $cy)"
# Dragged by its caption off the strips, the editor leaves the console to
# be used: track 2's empty slot opens track 2's own
# editor, both open at once; its Cancel closes it alone.
j_click $((ox + 49 + 57)) $((oy + 277)) 3
j_wait_window '^Plug-ins - Track 2' 5 ||
  j_fail "the console did not answer while track 1's chain editor was open (windows: $(j_windows))"
sleep 0.8
j_grab second_editor
read -r sx sy _ _ <<<"$(j_window_rect '^Plug-ins - Track 2')"
j_click $((sx + ${D_CHAIN_CANCEL% *})) $((sy + ${D_CHAIN_CANCEL#* }))
j_wait_no_window '^Plug-ins - Track 2' || j_fail "Cancel left track 2's chain editor open"
j_wait_window '^Plug-ins - Track 1' 2 || j_fail "track 2's Cancel closed track 1's chain editor too"
j_settle 0.1 0.5
j_grab editor_open

# The arrangement, beside the editor: a click in track 1's lane, above the
# editor, moves its cursor there.
j_click 905 200
j_settle 0.2 0.8
j_grab cursor_moved
d=$(j_differs editor_open 862 140 90 100 cursor_moved)
j_note "the click changed $d pixels of the arrangement"
[ "$d" -gt 20 ] || j_fail "a click in the arrangement did nothing while the chain editor was open ($d pixels changed)"

# An edit in the editor, still open.
d_chain_at $D_CHAIN_INSERT
j_settle 0.1 0.5
j_grab inserted
d=$(j_differs cursor_moved $((cx + 20)) $((cy + 78)) 200 14 inserted)
[ "$d" -gt 20 ] || j_fail "Insert put no row under the VST header ($d pixels changed)"

# Home takes the cursor back to the start, and the space bar plays and
# stops the arrangement from there, the editor open.
played=$RESTORIX_HOME/played.wav
rm -f "$played"
j_click 905 200
j_key Home
j_settle 0.1 0.5
j_grab cursor_home
d=$(j_differs cursor_moved 862 140 90 100 cursor_home)
[ "$d" -gt 20 ] || j_fail "Home left the cursor where it was ($d pixels changed)"
j_key space
sleep 3.5
j_grab playing
j_key space
d_played spaced "the space bar in the arrangement"
frames=$(j_frames "$J_GRABS/spaced.wav")
j_note "the space bar played $frames frames"
[ "$frames" -ge 132300 ] || j_fail "the space bar played $frames frames, not the seconds between its presses"
# Track 2's tone starts some 0.7 s in.
level() { d_rms_db "$1" 1.0 3.0 sinc "$2"; }
lowOver=$(d_sub "$(level "$J_GRABS/spaced.wav" 800-1250)" "$low")
highOver=$(d_sub "$(level "$J_GRABS/spaced.wav" 2500-3500)" "$high")
j_note "in the play 1 kHz is $lowOver dB and 3 kHz $highOver dB over the plain export"
j_near "$lowOver" 6.02 0.1 || j_fail "track 1's tone plays $lowOver dB over the plain export, not through the chain"
j_near "$highOver" 0 0.1 || j_fail "track 2's tone plays $highOver dB over the plain export"

# K exports the arrangement, the editor still open.
j_click 905 200
d_export "$J_FILES/edited.wav"
lowOver=$(d_sub "$(d_tone_level edited 800-1250)" "$low")
highOver=$(d_sub "$(d_tone_level edited 2500-3500)" "$high")
j_note "in the export 1 kHz is $lowOver dB and 3 kHz $highOver dB over the plain export"
j_near "$lowOver" 6.02 0.05 || j_fail "track 1's tone is exported $lowOver dB over the plain export, not through the chain"
j_near "$highOver" 0 0.05 || j_fail "track 2's tone is exported $highOver dB over the plain export"
j_wait_window '^Plug-ins - Track 1' 2 || j_fail "the chain editor closed while the arrangement was used"
j_grab exported

# Closing the arrangement, its changes not saved, closes its editor with
# it: the table it edited is gone.
j_click 905 200
d_menu f c
j_settle 0.2 1
j_grab closing
# The question over the screen's middle: "Do not save".
j_click 639 554
j_wait_no_window '^restorix - Project' || j_fail "File > Close project left the arrangement open (windows: $(j_windows))"
j_wait_no_window '^Plug-ins - Track 1' 5 || {
  j_grab closed
  j_fail "the chain editor stayed open with its arrangement closed (windows: $(j_windows))"
}
sleep 0.5
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended as the arrangement closed"
j_grab closed
j_note "took ${SECONDS} s"
j_pass
