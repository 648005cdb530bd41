#!/usr/bin/env bash
# Two sox-made tones, 1 kHz and 3 kHz, imported with Ctrl+I into a new
# arrangement of two tracks: the first on track 1, the second on track 2
# (a range dragged in its lane in the field mouse mode says where), in the
# program's default 16-bit engine, and the arrangement exported as a WAV
# with K. Window > Mixer opens the mixer console: a fader for each
# track, both handles grey at 0 dB. Track 1's handle dragged 112 pixels
# down with the mouse (the handle travels 440 pixels over the fader's range
# and 0 dB is scale 90 of 110, so this is scale 62, -8 dB) turns amber
# there; track 2's stays. The menu item is checked while the mixer is open;
# the mixer closed from the menu and opened again comes back in its place
# with the fader as it was left. The export after
# the drag holds the 1 kHz tone 8 dB lower and the 3 kHz tone as it was;
# Ctrl+Z in the arrangement takes the fader's step back: the handle is grey
# at 0 dB again and the export holds the 1 kHz tone as at first.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
# File > New project makes an arrangement of two tracks; the first tone
# goes on track 1, the second, after a range dragged in track 2's lane from
# its start, on track 2.
d_two_tone_arrangement
j_grab arrangement
before=$J_FILES/before.wav
j_click 500 480
d_export "$before"
d_open_mixer
j_grab mixer
GREY=224,224,224
AMBER=240,160,40
# The handles: light grey at 0 dB, one in each of the first two strips
# (60 pixels wide, after the 40-pixel head).
handle() { j_box "$1" $((mx + $2)) "$my" 60 "$mh" "$3"; }
read -r h1x h1y h1w h1h <<<"$(handle mixer 40 $GREY)"
read -r h2x h2y h2w h2h <<<"$(handle mixer 100 $GREY)"
[ -n "$h1x" ] && [ -n "$h2x" ] || j_fail "the mixer shows no two grey 0 dB handles"
[ "$h1w" = 14 ] && [ "$h1h" = 22 ] || j_fail "track 1's handle is ${h1w}x$h1h, not the skin's 14x22 inside its frame"
j_note "handles at $h1x,$h1y ${h1w}x$h1h and $h2x,$h2y"
[ "$h1y" = "$h2y" ] || j_fail "the two 0 dB handles stand at different heights ($h1y, $h2y)"
[ "$((h2x - h1x))" = 60 ] || j_fail "the strips are not 60 pixels apart ($h1x, $h2x)"
[ "$(handle mixer 40 $AMBER)" = "" ] || j_fail "an amber handle before any drag"
# Track 1's handle 112 pixels down.
j_drag $((h1x + 8)) $((h1y + 12)) $((h1x + 8)) $((h1y + 12 + 112))
j_settle 0.1 0.5
j_grab dragged
read -r a1x a1y _ _ <<<"$(handle dragged 40 $AMBER)"
[ -n "$a1x" ] || j_fail "track 1's dragged handle is not amber"
[ "$a1y" = "$((h1y + 112))" ] || j_fail "track 1's handle stands at $a1y, not $((h1y + 112))"
[ "$(handle dragged 100 $GREY)" = "$h2x $h2y $h2w $h2h" ] || j_fail "track 2's handle moved"
# Closed by the menu and opened again: the same place, the fader as left.
# The item is checked while the mixer is open (the mark left of its text).
j_click 640 39
j_wait_popup || j_fail "the Window menu did not open over the mixer"
j_settle 0.1 0.3
j_grab menu_open
j_click 641 229
j_wait_no_window '^Mixer$' || j_fail "Window > Mixer did not close the mixer"
j_click 640 39
j_wait_popup || j_fail "the Window menu did not open"
j_settle 0.1 0.3
j_grab menu_closed
j_key Escape
[ "$(j_differs menu_open 606 222 22 14 menu_closed)" -gt 8 ] || j_fail "the Mixer item shows no check while the mixer is open"
[ "$(j_differs menu_open 640 222 60 14 menu_closed)" -eq 0 ] || j_fail "the Mixer item's text changed"
first="$mx $my $mw $mh"
d_open_mixer
[ "$mx $my $mw $mh" = "$first" ] || j_fail "the mixer came back at $mx $my $mw $mh, not $first"
j_grab reopened
[ "$(handle reopened 40 $AMBER | cut -d' ' -f2)" = "$a1y" ] || j_fail "the reopened mixer lost track 1's fader"
# The export from the arrangement: the mixer stays open beside it.
after=$J_FILES/after.wav
j_click 500 480
d_export "$after"
low_before=$(d_rms_db "$before" 3 9 sinc 800-1250)
low_after=$(d_rms_db "$after" 3 9 sinc 800-1250)
high_before=$(d_rms_db "$before" 3 9 sinc 2500-3500)
high_after=$(d_rms_db "$after" 3 9 sinc 2500-3500)
j_note "1 kHz $low_before -> $low_after dB, 3 kHz $high_before -> $high_after dB"
d_ge "$low_before" -30 && d_ge "$high_before" -30 || j_fail "the first export lacks a tone ($low_before, $high_before dB)"
j_near "$(d_sub "$low_after" "$low_before")" -8 0.1 || j_fail "track 1's tone changed by $(d_sub "$low_after" "$low_before") dB, not -8"
j_near "$(d_sub "$high_after" "$high_before")" 0 0.05 || j_fail "track 2's tone changed by $(d_sub "$high_after" "$high_before") dB"
# Ctrl+Z takes the fader's step back.
j_key ctrl+z
j_settle 0.2 1
j_grab undone
[ "$(handle undone 40 $GREY | cut -d' ' -f2)" = "$h1y" ] || j_fail "after Undo track 1's handle is not back at 0 dB"
undone=$J_FILES/undone.wav
d_export "$undone"
j_near "$(d_sub "$(d_rms_db "$undone" 3 9 sinc 800-1250)" "$low_before")" 0 0.05 || j_fail "after Undo track 1's tone is not as before"
j_note "took ${SECONDS} s"
j_pass
