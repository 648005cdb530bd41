#!/usr/bin/env bash
# One cursor in the spectral cleaning dialog: a press in its ruler strip
# puts the cursor there, and Shift+Right marks from that place, not from
# where the dialog opened. A sox-made 30-second 440 Hz tone with clicks at
# 6, 11 and 16 s imported into the start's arrangement; Ctrl+D opens
# "Spectral cleaning" on its first 20 seconds with the cursor near 8 s. A
# press in the strip at 10.9 s, then Shift+Right twenty times: the light band
# of the range stands from 10.9 s on. A double click in the strip amid it
# makes a slice over that range. With the Select tool a click beside it
# deselects it and a band across it selects it again (its buttons show).
# Calculate applies it: the export differs from the original over the 11 s
# click only.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_clicks_on_tone_imported "$J_FILES/clicks.wav"
d_spectral_cleaning
in_strip=$((dy + 62))
j_move 5 5
sleep 1.5
j_grab opened
pressed=$(d_plot_x 10.9)
j_click $((dx + pressed)) $in_strip
j_settle 0.1 0.5
j_move 5 5
for k in $(seq 20); do j_key shift+Right; done
sleep 1
j_grab marked
read -r first last <<<"$(d_range_band opened marked)"
j_note "after the press at x $pressed and Shift+Right the band spans x $first to $last"
[ "$first" != none ] && [ $((first - pressed)) -ge -2 ] && [ $((first - pressed)) -le 2 ] && [ "$last" -gt $((pressed + 30)) ] ||
  j_fail "Shift+Right after the press at 10.9 s marked x $first to $last, not from x $pressed on"
# The double click in the strip within the band makes the slice.
xdotool mousemove $((dx + (first + last) / 2)) $in_strip click --repeat 2 --delay 80 1
sleep 1
j_move 5 5
sleep 0.5
j_grab sliced
# The band lies over the slice's frame.
d_framed_in_band sliced $((first - 2)) 90 420 || j_fail "the double click in the strip made no slice over the range"
# The Select tool: a click off the slice deselects it (its buttons go); a
# band drawn from off it across it selects it again (they come back).
buttons() { d_slice_button_face "$1" $((last + 1)) 80 26 66; }
[ "$(buttons sliced)" -gt 200 ] || j_fail "no buttons beside the new slice"
d_click 37 19
j_click $((dx + $(d_plot_x 14))) $((dy + 300))
j_move 5 5
sleep 0.5
j_grab deselected
[ "$(buttons deselected)" -lt 20 ] || j_fail "a click off the slice with the Select tool left its buttons"
j_drag $((dx + $(d_plot_x 9.5))) $((dy + 250)) $((dx + $(d_plot_x 12.5))) $((dy + 350))
j_move 5 5
sleep 0.5
j_grab banded
[ "$(buttons banded)" -gt 200 ] || j_fail "a band across the slice with the Select tool did not select it"
d_spectral_close 755 Calculate
applied=$J_FILES/applied.wav
d_export_whole "$applied" "with the slice from the strip's press applied"
most=$(d_diff_peak 10.9 11.1)
j_note "over the 11 s click the exports differ by up to $most"
awk -v m="$most" 'BEGIN {exit !(m > 0.05)}' || j_fail "the 11 s click under the slice was not repaired (difference $most)"
for span in "0 10.8" "12 30"; do
  read -r from to <<<"$span"
  most=$(d_diff_peak "$from" "$to")
  j_note "from $from to $to s the exports differ by up to $most"
  j_near "$most" 0 0.01 || j_fail "from $from to $to s, outside the slice, the export differs by up to $most"
done
j_note "took ${SECONDS} s"
j_pass
