#!/usr/bin/env bash
# A short 1 kHz burst on track 1 and a 3 kHz tone on track 2 of a new
# arrangement (imported as j37 does), exported with K before and after
# the track's echo is set in the mixer console (Window > Mixer) with the
# program's own sample format: track 1's delay knob turned up (from off
# to about two thirds) switches the echo on, and the export holds an echo
# of the burst 250 ms after it (the delay it starts with). A right click
# on the knob opens "Echo / Delay / Reverb - Mixer Track 1"; 120 BPM typed
# in its tempo field and OK: the echo now follows 500 ms after the burst
# and none at 250 ms. Ctrl+Z in the arrangement takes the dialog's step
# back: the echoes are at 250 ms and its repeat at 500 ms again. Track 2's tone is never touched.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
sox -n -r 44100 -c 1 -b 16 "$J_FILES/low.wav" synth 0.15 sine 1000 vol 0.5 pad 0 9.85
j_start
d_two_tone_arrangement
burst() { d_peak_db "$J_FILES/$1.wav" 0 0.15 sinc 800-1250; }
at250() { d_peak_db "$J_FILES/$1.wav" 0.2 0.42 sinc 800-1250; }
at500() { d_peak_db "$J_FILES/$1.wav" 0.45 0.7 sinc 800-1250; }
d_export_arrangement plain
d_mixer_strips
# The delay knob, below the aux knobs left of the fader; turned as j82 turns
# the EQ knob.
d_knob_drag $((ox + 11)) $((oy + 381)) "0 -20" "10 -25" "20 -20" "40 -40" "80 -80"
j_grab turned
d_export_arrangement knob
j_click $((ox + 11)) $((oy + 381)) 3
d_dialog '^Echo / Delay / Reverb - Mixer Track 1$'
j_grab echo
d_field 107 272 120
j_settle 0.1 0.5
j_grab tempo
d_click 507 431
j_wait_no_window '^Echo / Delay' || j_fail "OK did not close the track's echo dialog"
d_export_arrangement dialog
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
d_export_arrangement undone
for f in plain knob dialog undone; do
  j_note "$f: burst $(burst $f) at 250 ms $(at250 $f) at 500 ms $(at500 $f) 3k $(d_tone_level $f 2500-3500)"
done
b=$(burst plain)
d_ge "$b" -12 || j_fail "the first export lacks the burst ($b dB)"
d_ge -80 "$(at250 plain)" && d_ge -80 "$(at500 plain)" || j_fail "the first export echoes already"
d_ge "$(at250 knob)" "$(awk -v b="$b" 'BEGIN {print b - 20}')" ||
  j_fail "the delay knob turned up gives no echo 250 ms after the burst ($(at250 knob) dB, the burst $b dB)"
d_ge "$(at500 dialog)" "$(awk -v b="$b" 'BEGIN {print b - 20}')" ||
  j_fail "after 120 BPM in the echo dialog there is no echo 500 ms after the burst ($(at500 dialog) dB)"
d_ge -80 "$(at250 dialog)" || j_fail "after 120 BPM the echo is still at 250 ms ($(at250 dialog) dB)"
j_near "$(at250 undone)" "$(at250 knob)" 0.1 && j_near "$(at500 undone)" "$(at500 knob)" 0.1 ||
  j_fail "after Undo the echoes are not as after the knob ($(at250 undone) and $(at500 undone) dB)"
for f in knob dialog undone; do
  j_near "$(d_sub "$(d_tone_level $f 2500-3500)" "$(d_tone_level plain 2500-3500)")" 0 0.05 ||
    j_fail "track 2's tone changed in the $f export"
done
j_note "took ${SECONDS} s"
j_pass
