#!/usr/bin/env bash
# Spectral cleaning of an arrangement object, by the mouse: a sox-made
# 30-second 440 Hz tone with three clicks (at 6, 11 and 16 s) imported into
# the start's arrangement (File > Import > Import sample into the
# project...), the cursor set on it by a click, Ctrl+D opens "Spectral
# cleaning" on its first 20 seconds. The spectrogram shows the tone near
# the bottom and the clicks as bright columns where they lie. A region
# drawn with Draw beside the 11 s click shows its frame; Select and a drag
# move it over the click; Ctrl+Z puts it back, Ctrl+Y moves it again.
# Calculate keeps it in the object's repair effect: opened again, the
# dialog shows it there with the click under it cleaned, and an export
# with K has the click gone under the region and the rest as before.
# Ctrl+Z takes the cleaning back, Ctrl+Y gives it again.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
# "Which project type?": the hard disk project, converted into its own file.
d_clicks_on_tone_imported "$J_FILES/clicks.wav"
# The largest difference between two exports over [from, to) seconds.
export_diff() {
  sox "$1" "$J_FILES/a.wav" trim "$3" =$4
  sox "$2" "$J_FILES/b.wav" trim "$3" =$4
  sox -m -v 1 "$J_FILES/a.wav" -v -1 "$J_FILES/b.wav" -n stat 2>&1 |
    awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} END {print (m > n ? m : n)}'
}
export_peak() { sox "$1" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}'; }
awk -v p="$(export_peak "$original")" 'BEGIN {exit !(p > 0.25)}' || j_fail "the arrangement's export peaks at $(export_peak "$original")"
# Opened and cancelled, the dialog leaves the object's repair effect
# switched off: the export stays what it was.
d_spectral_cleaning
d_spectral_close 821 Cancel
cancelled=$J_FILES/cancelled.wav
d_export_whole "$cancelled" "after Cancel"
most=$(export_diff "$original" "$cancelled" 0 30)
j_near "$most" 0 0.0001 || j_fail "after Cancel the export differs from the original by up to $most (peak $(export_peak "$cancelled"))"
# The object starts at the arrangement's 0; a click in its lane puts the
# cursor on it, about 8 seconds in.
d_spectral_cleaning
j_grab opened
for at in 6 11 16; do
  x=$(($(d_plot_x "$at") - 3))
  [ "$(d_bright opened "$x" 60 7 400)" -gt 100 ] || j_fail "the click at $at s shows no bright column in the spectrogram"
done
[ "$(d_bright opened $(($(d_plot_x 8.5) - 3)) 60 7 400)" -lt 10 ] || j_fail "the spectrogram is bright between the clicks"
[ "$(d_bright opened 100 520 600 10)" -gt 1000 ] || j_fail "the 440 Hz tone shows no bright row near the bottom"
# Draw: a region from 9.9 to 10.3 seconds, about 1.1 to 19.7 kHz.
d_click 88 19
x0=$(d_plot_x 9.9)
x1=$(d_plot_x 10.3)
j_drag $((dx + x0)) $((dy + 90)) $((dx + x1)) $((dy + 490))
j_settle 0.2 1
j_grab drawn
d_framed drawn $((x0 - 2)) 90 400 ||
  j_fail "the drawn region shows no frame at its left edge"
[ "$(d_bright drawn $(($(d_plot_x 11) - 3)) 100 7 350)" -gt 100 ] || j_fail "the 11 s click went before the region was on it"
# Select: a drag from the region's middle 0.9 seconds to the right puts it
# over the 11 s click, whose column then goes from the preview.
d_click 37 19
xm=$(d_plot_x 10.1)
j_drag $((dx + xm)) $((dy + 300)) $((dx + xm + 41)) $((dy + 300))
j_settle 0.2 1
j_grab moved
[ "$(d_bright moved $(($(d_plot_x 11) - 3)) 100 7 350)" -lt 20 ] || j_fail "the region moved over the 11 s click did not clean it"
[ "$(d_bright moved $(($(d_plot_x 6) - 3)) 100 7 350)" -gt 100 ] || j_fail "the 6 s click went with the 11 s one"
j_move $((dx + 500)) $((dy + 300))
j_key ctrl+z
j_settle 0.2 1
j_grab undone
[ "$(d_bright undone $(($(d_plot_x 11) - 3)) 100 7 350)" -gt 100 ] || j_fail "Ctrl+Z did not take the move back"
j_key ctrl+y
j_settle 0.2 1
j_grab redone
[ "$(d_bright redone $(($(d_plot_x 11) - 3)) 100 7 350)" -lt 20 ] || j_fail "Ctrl+Y did not move the region again"
# Calculate keeps the region in the object's effect.
d_spectral_close 755 Calculate
# Opened again on the same object, the dialog shows the region from the
# effect's records where it was moved to, the click under it cleaned in
# the preview, the others as they were.
d_spectral_cleaning
j_grab reopened
d_framed reopened $(($(d_plot_x 10.8) - 3)) 100 380 ||
  j_fail "the region kept by Calculate shows no frame where it was moved to"
! d_framed reopened $((x0 - 3)) 100 380 ||
  j_fail "a frame still shows where the region was drawn first"
[ "$(d_bright reopened $(($(d_plot_x 11) - 3)) 100 7 350)" -lt 20 ] || j_fail "the kept region does not clean the 11 s click"
[ "$(d_bright reopened $(($(d_plot_x 16) - 3)) 100 7 350)" -gt 100 ] || j_fail "the 16 s click went too"
d_spectral_close 821 Cancel
# With the region kept the export still sounds, away from the repaired
# click it is what it was, and the click under the region is gone.
repaired=$J_FILES/repaired.wav
d_export_whole "$repaired" "repaired,"
awk -v p="$(export_peak "$repaired")" 'BEGIN {exit !(p > 0.25)}' || j_fail "the repaired export peaks at $(export_peak "$repaired")"
for span in "0 10.5" "11.5 30"; do
  read -r from to <<<"$span"
  most=$(export_diff "$original" "$repaired" "$from" "$to")
  j_near "$most" 0 0.01 || j_fail "from $from to $to s the repaired export differs from the original by up to $most"
done
# Inside the region the click is gone from the export: over the click's
# 4 ms, what the export holds beyond the tone within the region's band
# (about 1.1 to 19.7 kHz; the burst's energy outside it stays) is at most
# a quarter of what the original holds there, and the tone under the
# region before the click stays.
band_residual_rms() {
  sox "$1" "$J_FILES/left.wav" remix 1 trim 10.9 =11.1
  sox "$J_FILES/tone.wav" "$J_FILES/bare.wav" trim 10.9 =11.1
  sox -m -v 1 "$J_FILES/left.wav" -v -1 "$J_FILES/bare.wav" "$J_FILES/residual.wav" sinc 1500-18000
  sox "$J_FILES/residual.wav" -n trim 0.099 =0.104 stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}
click_rms=$(band_residual_rms "$original")
cleaned_rms=$(band_residual_rms "$repaired")
j_note "beyond the tone in the region's band over the click: $click_rms in the original, $cleaned_rms repaired"
awk -v c="$click_rms" 'BEGIN {exit !(c > 0.2)}' || j_fail "the original export shows no click at 11 s (RMS beyond the tone $click_rms)"
awk -v r="$cleaned_rms" -v c="$click_rms" 'BEGIN {exit !(r < 0.25 * c)}' ||
  j_fail "the click at 11 s stays in the export under its region (RMS beyond the tone $cleaned_rms, was $click_rms)"
most=$(export_diff "$original" "$repaired" 10.7 10.95)
j_near "$most" 0 0.05 || j_fail "the tone under the region before the click differs from the original by up to $most"
# Calculate is one step of the arrangement's undo: Ctrl+Z in the project
# window hears the click again, Ctrl+Y gives the repair back.
j_click 400 400
j_key ctrl+z
j_settle 0.2 1
undone=$J_FILES/undone.wav
d_export "$undone"
undone_rms=$(band_residual_rms "$undone")
awk -v u="$undone_rms" -v c="$click_rms" 'BEGIN {exit !(u > 0.8 * c)}' ||
  j_fail "after Ctrl+Z the click at 11 s stays cleaned (RMS beyond the tone $undone_rms, was $click_rms)"
[ "$(j_frames "$undone")" = "$(j_frames "$original")" ] || j_fail "Ctrl+Z took more than the cleaning: $(j_frames "$undone") frames"
j_key ctrl+y
j_settle 0.2 1
redone=$J_FILES/redone.wav
d_export "$redone"
redone_rms=$(band_residual_rms "$redone")
awk -v r="$redone_rms" -v c="$click_rms" 'BEGIN {exit !(r < 0.25 * c)}' ||
  j_fail "after Ctrl+Y the click at 11 s is back (RMS beyond the tone $redone_rms, was $click_rms)"
j_note "took ${SECONDS} s"
j_pass
