#!/usr/bin/env bash
# Hearing a plug-in chain before it is rendered. The test gain plug-in lies
# in the user's VST folder with a default bank that doubles its gain; the
# play parameters send what plays to the file output. A sox-made stereo
# tone is opened and its middle half (1 s to 3 s) marked; Process > Effects
# > "DirectX plug-Ins..." opens the chain editor over the middle of the
# screen, Insert puts the plug-in in the chain and "Preview" plays the
# range through it: the played file holds the marked two seconds 6.02 dB
# over the file, sample for sample the file's doubled. Cancel closes the
# editor and the project is as it was (its export is the file's samples).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
src=$J_FILES/preview.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 4 sine 330 vol 0.25
j_start "$src"
j_wait_pixels opened 8 128 740 230 "$J_WAVE_RGB" 5000 || j_fail "the file shows no waveform"
d_file_output
d_mark 0.25 0.75
caption='^DirectX / VST Plug-Ins preview'
d_destructive_chain_inserted "$caption"
# Over the middle of the screen, not at its corner.
read -r sw sh <<<"$(xdotool getdisplaygeometry)"
mx=$((cx + cw / 2 - sw / 2)) my=$((cy + ch / 2 - sh / 2))
[ "${mx#-}" -le 40 ] && [ "${my#-}" -le 60 ] ||
  j_fail "the chain editor's middle is $mx, $my pixels from the screen's middle"
[ ! -e "$RESTORIX_HOME/played.wav" ] || j_fail "something played before Preview"
d_chain_at $D_CHAIN_PREVIEW
sleep 4
j_grab after-preview
d_played previewed "Preview"
j_grab previewed
frames=$(j_frames "$J_GRABS/previewed.wav")
j_note "the preview played $frames frames"
[ "$frames" -ge 88200 ] || j_fail "the preview played $frames frames, less than the marked two seconds"
# The marked range starts at the cursor's pixel: find the tone's phase by
# the best match of the played file against the doubled file near 1 s.
sox "$src" "$J_FILES/doubled.wav" vol 2
best=$(for off in $(seq 43900 5 44300); do
  sox -m -v 1 "$J_GRABS/previewed.wav" -v -1 "|sox $J_FILES/doubled.wav -p trim ${off}s" -n trim 0.2 =1.6 stat 2>&1 |
    awk -v o="$off" '/RMS +amplitude/ {print $3, o}'
done | sort -g | head -1)
read -r rms off <<<"$best"
j_note "the preview matches the doubled file from frame $off (RMS difference $rms)"
level=$(d_sub "$(d_rms_db "$J_GRABS/previewed.wav" 0.2 1.6)" "$(d_rms_db "$src" 1.2 2.6)")
j_near "$level" 6.02 0.05 || j_fail "the preview is $level dB over the file, not 6.02: not heard through the chain"
j_near "$rms" 0 0.0002 || j_fail "the preview is not the marked range doubled (RMS difference $rms at best)"
d_chain_at $D_CHAIN_CANCEL
j_wait_no_window "$caption" || j_fail "Cancel left the chain editor open"
sleep 0.5
d_export "$J_FILES/after.wav"
[ "$(d_samples_md5 "$J_FILES/after.wav")" = "$(d_samples_md5 "$src")" ] ||
  j_fail "after Preview and Cancel the project differs from the file (RMS $(j_diff_rms "$J_FILES/after.wav" "$src"))"
j_note "took ${SECONDS} s"
j_pass
