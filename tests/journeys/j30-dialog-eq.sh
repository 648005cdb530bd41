#!/usr/bin/env bash
# A file of two tones, 1 kHz and 5 kHz, opened from the command line, then
# Process > Effects > Equalizer... on the whole of it: the parametric
# equaliser's dialog shows its curve (flat, red on the dark field); the
# preset "Mid boost" (band 2: +9 dB at 1 kHz) chosen in its list lifts the
# curve around 1 kHz; Play starts the preview and Stop ends it; OK filters
# the file: the 1 kHz tone 9 dB louder, the 5 kHz one about as it was;
# Undo brings back the file's samples. Then in a new arrangement Window >
# Track effects > Track EQ... opens the same dialog on the first track's
# EQ: +6 dB typed for band 2 shows at once in the curve, and after OK the
# dialog opened again shows the track's EQ with it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tones.wav
sox -n -r 44100 -c 1 -b 16 "$J_FILES/a.wav" synth 2 sine 1000 vol 0.25
sox -n -r 44100 -c 1 -b 16 "$J_FILES/b.wav" synth 2 sine 5000 vol 0.25
sox -m "$J_FILES/a.wav" "$J_FILES/b.wav" "$src"
mkdir -p "$RESTORIX_HOME/fx-preset"
printf '[Para-EQ]\nFreq_2=1000\nQ_2=2\nLevel_2=9\nFunction_2=0\n' >"$RESTORIX_HOME/fx-preset/Mid boost.peq"
d_open "$src"
d_mark 0 1
d_menu p e e
d_dialog '^Parametric Equalizer'
read -r dx dy dw dh <<<"$D_RECT"
j_note "dialog at $D_RECT"
j_grab dialog
# The curve's field in the dialog's top left: the red 0 dB line across it
# (y 141 of the dialog), nothing red 50 pixels above it at 1 kHz.
red() { j_count "$1" $((dx + $2)) $((dy + $3)) "$4" "$5" 255,23,23; }
[ "$(red dialog 40 136 440 10)" -gt 300 ] || j_fail "no flat curve at 0 dB in the dialog"
[ "$(red dialog 228 80 40 40)" -eq 0 ] || j_fail "the flat curve shows a boost at 1 kHz"
# The preset list: its second entry is the preset file, chosen with the
# mouse.
d_click 167 429
# A click into the list while it is still opening would pick another entry.
j_wait_popup || j_fail "the preset list did not open"
sleep 0.3
j_grab list
d_click 120 464
sleep 0.5
j_grab preset
[ "$(red preset 228 80 40 40)" -gt 5 ] || j_fail "after the preset the curve shows no boost at 1 kHz"
[ "$(red preset 40 136 80 10)" -gt 40 ] || j_fail "after the preset the curve left 0 dB far from 1 kHz"
# Play starts the preview (the button says Stop), a second click stops it.
d_click 44 484
sleep 1
j_grab playing
d_click 44 484
sleep 0.5
j_grab stopped
[ "$(j_differs playing $((dx + 14)) $((dy + 476)) 60 18 stopped)" -gt 20 ] ||
  j_fail "Play did not turn into Stop while the preview ran"
d_click 523 484
j_wait_no_window '^Parametric Equalizer' || j_fail "OK did not close the dialog"
out=$J_FILES/equalised.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
low_before=$(d_rms_db "$src" 0.2 1.8 sinc 800-1250)
low_after=$(d_rms_db "$out" 0.2 1.8 sinc 800-1250)
high_before=$(d_rms_db "$src" 0.2 1.8 sinc 4500-5500)
high_after=$(d_rms_db "$out" 0.2 1.8 sinc 4500-5500)
j_note "1 kHz $low_before -> $low_after dB, 5 kHz $high_before -> $high_after dB"
j_near "$(d_sub "$low_after" "$low_before")" 9 1 || j_fail "the 1 kHz tone changed by $(d_sub "$low_after" "$low_before") dB, not 9"
j_near "$(d_sub "$high_after" "$high_before")" 0 1 || j_fail "the 5 kHz tone changed by $(d_sub "$high_after" "$high_before") dB"
d_undo_check "$src"
# File > New project makes an arrangement of two tracks.
j_open_menu f
j_key n
j_wait_window '^restorix - Project' || j_fail "File > New project made no arrangement (windows: $(j_windows))"
track_eq() {
  j_open_menu w
  j_click 659 285
  sleep 0.5
  j_click 850 287
  d_dialog '^Parametric Equalizer - Mixer Track 1'
  read -r dx dy dw dh <<<"$D_RECT"
}
track_eq
j_grab track
[ "$(red track 40 136 440 10)" -gt 300 ] || j_fail "the track's EQ shows no flat curve"
[ "$(red track 228 80 40 40)" -eq 0 ] || j_fail "the track's flat EQ shows a boost at 1 kHz"
d_field 216 323 6
sleep 0.5
j_grab track_boost
[ "$(red track_boost 228 90 40 40)" -gt 5 ] || j_fail "+6 dB on band 2 shows no boost in the track's curve"
d_click 523 484
j_wait_no_window '^Parametric Equalizer' || j_fail "OK did not close the track's EQ"
track_eq
j_grab track_again
[ "$(red track_again 228 90 40 40)" -gt 5 ] || j_fail "the track's EQ did not keep the boost after OK"
d_click 523 484
j_wait_no_window '^Parametric Equalizer' || j_fail "OK did not close the track's EQ"
j_note "took ${SECONDS} s"
j_pass
