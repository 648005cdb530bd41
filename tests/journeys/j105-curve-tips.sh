#!/usr/bin/env bash
# The curve windows' switches, marks and tips, by the mouse and keys: a
# sox-made 30-second 440 Hz tone with clicks at 6, 11 and 16 s imported
# into the start's arrangement; Ctrl+D opens "Spectral cleaning" on its
# first 20 seconds. Slices of 4 to 12 kHz are drawn over the 11 s and the
# 16 s click; the second, selected, has Delete, Show source and Bypass
# below each other beside it. Show source brings the untouched click back
# into the picture, a second press repairs it again; Bypass does the same
# and frames the slice in the green of a calculated one. Right moves the
# cursor line, Shift+Right then marks a range from it on. Calculate: the
# export changes the 11 s click within
# 4 to 12 kHz and leaves the bypassed 16 s click as it was. Then the
# mastering rack's sound-clone module opens "FFT Filter Realtime", and
# pen 1 held on the filter curve shows a tip beside it that tells the
# frequency and the level with their units: a long line of text, not a
# bare number; Z opens the enlarged editor, which numbers its axes as the
# small graph does.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/clicks.wav
d_clicks_on_tone "$src"
j_start
d_import_sample "$src"
original=$J_FILES/original.wav
d_export "$original"
d_spectral_cleaning
# The plot spans the 20 seconds from x 6 to 926 of the dialog, 46 pixels a
# second; 0 Hz lies at its bottom (y 536), 22050 Hz at its top (y 50).
sec_x() { awk -v s="$1" 'BEGIN {printf "%d", 6 + s * 46}'; }
hz_y() { awk -v f="$1" 'BEGIN {printf "%d", 536 - f / 22050 * 486}'; }
top=$(hz_y 12000)
bottom=$(hz_y 4000)
# How many pixels of the 16 s click's column within the slices' band
# differ between two grabs.
click_changed() { j_differs "$1" $((dx + $(sec_x 16) - 3)) $((dy + top + 6)) 7 $((bottom - top - 12)) "$2"; }
# Draw: over the 11 s click, then over the 16 s click (selected after).
d_click 88 19
for at in 11 16; do
  j_drag $((dx + $(sec_x "$at") - 9)) $((dy + top)) $((dx + $(sec_x "$at") + 9)) $((dy + bottom))
  j_settle 0.2 1
done
j_move $((dx + 500)) $((dy + 500))
sleep 1
j_grab drawn
# The buttons stand below each other right of the slice, from its top:
# Delete, Show source, Bypass.
bx=$((dx + $(sec_x 16) + 9 + 12))
source_y=$((dy + top + 31)) bypass_y=$((dy + top + 52))
j_click "$bx" "$source_y"
j_move $((dx + 500)) $((dy + 500))
sleep 1.5
j_grab source_shown
shown=$(click_changed drawn source_shown)
j_note "Show source pressed changed $shown pixels of the click's column"
[ "$shown" -gt 150 ] || j_fail "Show source did not bring the untouched click back ($shown pixels changed)"
j_click "$bx" "$source_y"
j_move $((dx + 500)) $((dy + 500))
sleep 1.5
j_grab source_off
off=$(click_changed drawn source_off)
j_note "released again, $off pixels differ from the repaired picture"
[ "$off" -lt $((shown / 4)) ] || j_fail "a second press of Show source left the click unrepaired ($off pixels)"
j_click "$bx" "$bypass_y"
j_move $((dx + 500)) $((dy + 500))
sleep 1.5
j_grab bypassed
bypassed=$(click_changed drawn bypassed)
j_note "Bypass pressed changed $bypassed pixels of the click's column"
[ "$bypassed" -gt 150 ] || j_fail "Bypass did not bring the untouched click back ($bypassed pixels changed)"
green=$(j_count bypassed $((dx + $(sec_x 16) - 11)) $((dy + top + 5)) 5 $((bottom - top - 10)) 0,255,0)
[ "$green" -gt 100 ] || j_fail "the bypassed slice is not framed in green ($green pixels)"
# Right moves the cursor line ten steps (about 9 pixels each); Shift+Right
# pressed twenty times then marks about 40 pixels from it. The mouse
# leaves the dialog first: a tool tip over the plot would count as a change.
j_move 5 5
sleep 1
j_grab before_keys
xdotool key --delay 40 $(for k in $(seq 10); do echo Right; done)
j_settle 0.1 0.8
j_grab cursor_moved
line=$(d_first_changed before_keys cursor_moved $((dx + 10)) $((dy + 60)) 900 440 200)
j_note "the cursor line stands at dialog x $((line - dx))"
[ "$line" -gt $((dx + 40)) ] || j_fail "Right did not move the cursor line (at dialog x $((line - dx)))"
xdotool key --delay 40 $(for k in $(seq 20); do echo shift+Right; done)
j_settle 0.1 0.8
j_grab marked
start=$(d_first_changed cursor_moved marked $((dx + 10)) $((dy + 60)) 900 440 200)
j_note "the marked band starts at dialog x $((start - dx))"
[ "$start" -ge $((line - 3)) ] && [ "$start" -le $((line + 3)) ] ||
  j_fail "the range Shift+Right marked starts at dialog x $((start - dx)), not at the cursor line ($((line - dx)))"
[ "$(j_differs cursor_moved "$start" $((dy + 60)) 30 440 marked)" -gt 3000 ] ||
  j_fail "no light band from the cursor line on"
j_settle 0.1 1
# Calculate.
d_click 755 559
j_wait_no_window '^Spectral cleaning' || j_fail "Calculate did not close the dialog"
j_settle 0.2 1
applied=$J_FILES/applied.wav
d_export "$applied"
at11=$(d_diff_peak 10.9 11.1 "sinc 5000-11000")
at16=$(d_diff_peak 15.9 16.1 "sinc 5000-11000")
j_note "within 5-11 kHz the exports differ by $at11 at the 11 s click and by $at16 at the bypassed 16 s click"
awk -v a="$at11" 'BEGIN {exit !(a > 0.05)}' || j_fail "the slice over the 11 s click was not applied ($at11)"
j_near "$at16" 0 0.01 || j_fail "the bypassed slice over the 16 s click changed the export by $at16"

# FFT Filter Realtime: pen 1 held on the curve shows its tip.
d_fft_filter_realtime
read -r fx fy _ _ <<<"$(j_window_rect '^FFT Filter Realtime')"
gx=$((fx + 16)) gy=$((fy + 114)) gw=522 gh=269
xdotool mousemove $((gx + gw * 40 / 100)) $((gy + 41)) mousedown 1
sleep 0.2
for p in 41 42 43 44 45; do xdotool mousemove $((gx + gw * p / 100)) $((gy + 60)); sleep 0.05; done
sleep 0.8
j_grab tip
xdotool mouseup 1
j_settle 0.15 0.5
# The tip's light yellow face near the pen.
read -r tx ty tw th <<<"$(j_box tip $((gx + gw * 45 / 100 - 40)) $((gy + 20)) 320 140 255,255,225)"
j_note "the tip's face covers ${tw:-0} x ${th:-0} pixels at ${tx:-?}, ${ty:-?}"
convert "$J_GRABS/tip.png" -crop 320x140+$((gx + gw * 45 / 100 - 40))+$((gy + 20)) +repage "$J_GRABS/tip-close.png"
# "1234.56 Hz, -12.34 dB" takes well over 100 pixels; a bare "116.34"
# about 40.
[ "${tw:-0}" -gt 100 ] || j_fail "the tip beside the pen is ${tw:-0} pixels wide: no frequency and level with units"
# Z: the enlarged editor numbers its axes as the small graph does, the
# levels down its left edge and the frequencies along its bottom.
j_move $((gx + gw / 2)) $((gy + 100))
j_key z
j_wait_window '^Freehand Curve Editor' || j_fail "Z opened no curve editor (windows: $(j_windows))"
j_settle 0.2 1
read -r ex ey _ _ <<<"$(j_window_rect '^Freehand Curve Editor')"
j_grab editor
px=$((ex + 8)) pt=$((ey + 30)) pw=413 ph=249
levels=$(j_count editor "$px" "$pt" 30 "$ph" 176,196,222)
freqs=$(j_count editor $((px + 40)) $((pt + ph - 16)) $((pw - 80)) 16 176,196,222)
j_note "the editor's numbers: $levels pixels down its left edge, $freqs along its bottom"
[ "$levels" -gt 150 ] || j_fail "the editor shows no level numbers ($levels pixels)"
[ "$freqs" -gt 60 ] || j_fail "the editor shows no frequency numbers ($freqs pixels)"
j_note "took ${SECONDS} s"
j_pass
