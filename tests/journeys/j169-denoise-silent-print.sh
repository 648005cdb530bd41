#!/usr/bin/env bash
# Restoration > Take a noise print on the digital silence that leads a file
# (three tones after a second of nothing), then Restoration > Denoiser... on
# a marked range with that print as its noise sample and the dialog's first
# settings (which smooth the gains across frequency) and OK: with no noise
# to take away every gain is 1, so the range keeps its level and its tones
# (within a quarter of a dB, where the filter bank's own ripple lies), and so does the rest of the file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tones.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/silence.wav" trim 0 1
sox -n -r 44100 -c 2 -b 16 "$J_FILES/tones9.wav" synth 9 sine 440 sine 1250 vol 0.4 \
  remix 1,2 1,2 2>/dev/null
sox -n -r 44100 -c 2 -b 16 "$J_FILES/high9.wav" synth 9 sine 3100 vol 0.1
sox -m "$J_FILES/tones9.wav" "$J_FILES/high9.wav" "$J_FILES/chord9.wav"
sox "$J_FILES/silence.wav" "$J_FILES/chord9.wav" "$src"
d_open "$src"
d_mark 0.02 0.09  # digital silence
d_menu r n        # Take a noise print
j_settle 0.2 1
d_mark 0.2 0.8
d_menu r i        # Denoiser...
d_dialog '^Noise Reduction'
j_grab dialog
d_click 710 91    # the noise samples
j_wait_popup || j_fail "the list of noise samples did not open"
j_settle 0.1 0.3
j_grab samples
d_click 600 134   # the print just taken
j_settle 0.2 1
j_grab chosen
d_click 628 484
j_wait_no_window '^Noise Reduction' || j_fail "OK did not close the denoiser (windows: $(j_windows))"
out=$J_FILES/denoised.wav
d_export "$out"
[ "$(j_frames "$out")" = "$(j_frames "$src")" ] || j_fail "the length changed"
for band in 400-480 1200-1300 3000-3200; do
  change=$(d_sub "$(d_rms_db "$out" 3 7 sinc "$band")" "$(d_rms_db "$src" 3 7 sinc "$band")")
  j_note "the tone in $band Hz changed by $change dB"
  j_near "$change" 0 0.25 || j_fail "the tone in $band Hz changed by $change dB though there was no noise to take"
done
outside=$(d_sub "$(d_rms_db "$out" 0 1.9)" "$(d_rms_db "$src" 0 1.9)")
j_near "$outside" 0 0.05 || j_fail "before the range the level changed by $outside dB"
j_note "took ${SECONDS} s"
j_pass
