#!/usr/bin/env bash
# Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2 of a new
# arrangement (imported as j37 does), exported with K before and after an
# edit in the dialogs the mixer console (Window > Mixer) opens: a right
# click on track 1's EQ button (under the mute and solo buttons) opens the
# parametric equaliser of that track, "Parametric Equalizer - Mixer Track
# 1"; band 2 (a peak at 1 kHz) raised to +6 dB in its gain field and OK:
# the export holds the 1 kHz tone 6 dB louder, the 3 kHz tone as it was.
# A right click on track 1's delay knob opens the echo dialog for "Mixer
# Track 1"; Escape closes it and the export is as after the EQ. Ctrl+Z in
# the arrangement takes the EQ dialog's step back, and only it: the export
# holds the 1 kHz tone as at first and still the 3 kHz tone of track 2,
# whose import was the step before.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
level() { d_rms_db "$J_FILES/$1.wav" 3 9 sinc "$2"; }
d_export_arrangement plain
d_open_mixer
# The strips' client origin: inside the frame's edge and caption, after
# the 40-pixel head, 60 pixels a strip.
ox=$((mx + 3 + 40)) oy=$((my + 23))
j_grab console
j_click $((ox + 44)) $((oy + 603)) 3
d_dialog '^Parametric Equalizer - Mixer Track 1$'
j_grab eq
# Band 2's gain field.
d_field 216 323 6
j_settle 0.1 0.5
j_grab eq_raised
d_click 523 484
j_wait_no_window '^Parametric Equalizer' || j_fail "OK did not close the track's equaliser"
d_export_arrangement raised
j_click $((ox + 11)) $((oy + 381)) 3
d_dialog '^Echo / Delay / Reverb.*Mixer Track 1$'
j_grab echo
j_key Escape
j_wait_no_window '^Echo / Delay' || j_fail "Escape did not close the echo dialog"
d_export_arrangement after_echo
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
d_export_arrangement undone
for f in plain raised after_echo undone; do j_note "$f: 1k $(level $f 800-1250) 3k $(level $f 2500-3500)"; done
low=$(level plain 800-1250) high=$(level plain 2500-3500)
d_ge "$low" -30 && d_ge "$high" -30 || j_fail "the first export lacks a tone ($low, $high dB)"
j_near "$(d_sub "$(level raised 800-1250)" "$low")" 6 0.1 ||
  j_fail "band 2 at +6 dB changed the 1 kHz tone by $(d_sub "$(level raised 800-1250)" "$low") dB"
j_near "$(d_sub "$(level raised 2500-3500)" "$high")" 0 0.1 || j_fail "track 1's EQ changed the 3 kHz tone"
j_near "$(d_sub "$(level after_echo 800-1250)" "$(level raised 800-1250)")" 0 0.05 ||
  j_fail "the echo dialog closed with Escape changed track 1"
j_near "$(d_sub "$(level undone 800-1250)" "$low")" 0 0.05 || j_fail "after Undo the 1 kHz tone is not as at first"
j_near "$(d_sub "$(level undone 2500-3500)" "$high")" 0 0.05 ||
  j_fail "Undo after the EQ dialog took more than its edit: the 3 kHz tone of track 2 is at $(level undone 2500-3500) dB"
j_note "took ${SECONDS} s"
j_pass
