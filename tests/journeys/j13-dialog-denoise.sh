#!/usr/bin/env bash
# Restoration > Take a noise print on the noise-only first second of a
# file (white noise, then a 440 Hz tone under it), then Restoration >
# Denoiser... on a marked range with that print chosen as its noise sample
# and OK: inside the range the noise (measured in the 2-15 kHz band where
# no tone is) is down by at least 10 dB, outside it stays as it was; Undo
# brings back the file's samples.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/noisy.wav
sox -n -r 44100 -c 2 -b 16 "$J_FILES/silence.wav" trim 0 1
sox -n -r 44100 -c 2 -b 16 "$J_FILES/tone9.wav" synth 9 sine 440 vol 0.6
sox "$J_FILES/silence.wav" "$J_FILES/tone9.wav" "$J_FILES/tone.wav"
sox -R -n -r 44100 -c 2 -b 16 "$J_FILES/noise.wav" synth 10 whitenoise vol 0.05
sox -m -v 1 "$J_FILES/tone.wav" -v 1 "$J_FILES/noise.wav" "$src"
d_open "$src"
d_mark 0.02 0.09  # noise only
d_menu r n        # Take a noise print
j_settle 0.2 1
d_mark 0.2 0.8
d_menu r i        # Denoiser...
d_dialog '^Noise Reduction'
j_grab dialog
d_click 710 91    # the noise samples
# A click into the list while it is still opening would pick another entry.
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
noise=$(d_sub "$(d_rms_db "$out" 3 7 sinc 2000-15000)" "$(d_rms_db "$src" 3 7 sinc 2000-15000)")
tone=$(d_sub "$(d_rms_db "$out" 3 7 sinc 400-480)" "$(d_rms_db "$src" 3 7 sinc 400-480)")
j_note "noise changed by $noise dB, the tone by $tone dB"
d_ge "$(d_sub -10 "$noise")" 0 || j_fail "the noise is down by only $noise dB"
outside=$(d_sub "$(d_rms_db "$out" 0 1.3 sinc 2000-15000)" "$(d_rms_db "$src" 0 1.3 sinc 2000-15000)")
j_near "$outside" 0 0.05 || j_fail "before the range the noise changed by $outside dB"
d_undo_check "$src"
j_note "took ${SECONDS} s"
j_pass
