#!/usr/bin/env bash
# An 8-bit WAV made by sox (a stereo tone of 6 seconds at 44.1 kHz, its
# bytes unsigned) imported into a new arrangement with Ctrl+I and exported
# with K: the export holds the file's values over its whole length, as sox
# reads them; so does the export after Ctrl+D "Spectral cleaning" and its
# Calculate with no region drawn. The object used to go silent after the
# first tenth of a second, once the read-ahead cache served it, and the
# cleaning's result was full-scale noise.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/eight.wav
sox -D -n -r 44100 -c 2 -b 8 -e unsigned "$src" synth 6 sine 440 sine 660 gain -3
j_start
d_arrangement_of "$src"
j_grab imported
d_export_arrangement exported
out=$J_FILES/exported.wav
frames=$(j_frames "$src")
[ "$(j_rate "$out")" = 44100 ] || j_fail "the export's rate is $(j_rate "$out")"
[ "$(j_channels "$out")" = 2 ] || j_fail "the export has $(j_channels "$out") channels"
[ "$(j_frames "$out")" -ge "$frames" ] || j_fail "the export holds $(j_frames "$out") frames of $frames"
# Both read by sox as 16-bit words over the source's length: the same bytes.
same_as_source() {
  local out=$J_FILES/$1.wav want got
  want=$(sox "$src" -b 16 -e signed -L -t raw - | md5sum | awk '{print $1}')
  got=$(sox "$out" -b 16 -e signed -L -t raw - trim 0 "${frames}s" | md5sum | awk '{print $1}')
  [ "$got" = "$want" ] && return 0
  j_note "$1: RMS by second: $(for s in 0 1 2 3 4 5; do printf '%s ' "$(d_rms_db "$out" "$s" "$((s + 1))")"; done)"
  j_fail "$2: the export differs from the 8-bit file (RMS of the difference $(j_diff_rms "$out" "$src"))"
}
same_as_source exported "imported as it is"
d_spectral_cleaning
j_grab cleaning
d_spectral_close 755 Calculate
d_export_arrangement cleaned
same_as_source cleaned "after Spectral cleaning's Calculate"
j_pass
