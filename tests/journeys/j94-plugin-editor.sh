#!/usr/bin/env bash
# A plug-in's own editor, opened from the mixer console. Two sox-made
# tones, 1 kHz on track 1 and 3 kHz on track 2 of a new arrangement (as j83
# makes them), exported once as they are. The test plug-in with an editor
# lies in the user's VST folder with a default bank that sets its gain
# parameter to 1.0 (gain 2). Window > Mixer; track 1's plug-in slot menu
# button offers "No effect", then "VST FX" with the plug-in, which Enter
# chooses. A right click on the filled slot opens the plug-in's window,
# titled with the plug-in and its track; inside it the plug-in draws its
# editor, 240 x 120: a green bar as wide as its gain parameter's share, the
# whole width at first. A click a quarter of the way across sets the
# parameter to 0.25 (gain 0.5): the plug-in draws the bar a quarter wide.
# The window's close button closes it; the export then holds the 1 kHz
# tone 6.02 dB below the plain one and the 3 kHz tone as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported rx_test_editor.so
d_mixer_plugin_inserted
d_plugin_window
GREEN=0,200,80 DARK=32,32,48
# The plug-in's drawing: its green bar's box inside the window, "w h x y".
bar() {
  convert "$J_GRABS/$1.png" -crop "${ew}x${eh}+${ex}+${ey}" +repage -fill black +opaque "rgb($GREEN)" \
    -format "%@" info: | sed 's/[x+]/ /g'
}
j_wait_pixels editor "$ex" "$ey" "$ew" "$eh" "$GREEN" 27000 ||
  j_fail "the plug-in drew no full bar in its window ($(j_count editor "$ex" "$ey" "$ew" "$eh" "$GREEN") green pixels)"
read -r bw bh bx by <<<"$(bar editor)"
j_note "the bar: $bw x $bh at $bx $by"
[ "$bw" = 240 ] && [ "$bh" = 120 ] || j_fail "the editor is not the plug-in's 240 x 120 ($bw x $bh)"
# The editor sits in the window's client area, below its caption and menu.
[ "$by" -gt 20 ] || j_fail "the editor covers the window's caption (at $by)"
j_click $((ex + bx + 60)) $((ey + by + 60))
j_wait_pixels clicked "$ex" "$ey" "$ew" "$eh" "$DARK" 20000 ||
  j_fail "the click in the editor changed nothing ($(j_count clicked "$ex" "$ey" "$ew" "$eh" "$DARK") dark pixels)"
read -r cw ch cx cy <<<"$(bar clicked)"
j_note "the bar after the click: $cw x $ch at $cx $cy"
[ "$cw" = 60 ] && [ "$cx" = "$bx" ] || j_fail "after the click the bar is $cw wide at $cx, not 60 at $bx"
# The close button at the right end of the caption.
j_click $((ex + ew - 12)) $((ey + 12))
j_wait_no_window '^x2 gain - Track 1' || j_fail "the close button left the plug-in window open"
d_export_arrangement edited
j_note "edited: 1k $(d_tone_level edited 800-1250) 3k $(d_tone_level edited 2500-3500)"
j_near "$(d_sub "$(d_tone_level edited 800-1250)" "$low")" -6.02 0.05 ||
  j_fail "the editor's change gave track 1's tone $(d_sub "$(d_tone_level edited 800-1250)" "$low") dB, not -6.02"
j_near "$(d_sub "$(d_tone_level edited 2500-3500)" "$high")" 0 0.05 || j_fail "the editor's change touched track 2's tone"
j_note "took ${SECONDS} s"
j_pass
