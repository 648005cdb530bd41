#!/usr/bin/env bash
# A VST effect processes a wave for good and Undo gives the wave back. The
# test gain plug-in lies in the user's VST folder (the settings' Paths
# VSTPluginsDirectory) with a default bank that sets its gain to 2. A tone
# is opened from the command line; Process > Effects > DirectX plug-Ins...
# opens the chain editor with the plug-in offered in its installed list,
# Insert puts it into the chain and OK processes; with nothing marked the
# whole wave is processed: the lane grows, and an export
# (K) holds every sample doubled (sox). Ctrl+Z gives the lane back, and a
# second export holds the opened file's samples exactly.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home

# The test plug-ins are built beside the io tests of the same tree.
d_gain_plugin_folder rx_test_gain.so "Rx Gain"
[ "$(stat -c %s "$vst/Rx Gain.QUOVI_DEFAULT.fxb")" = 228 ] || j_fail "the default bank is not 156 + 72 bytes"

src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 2 sine 330 vol 0.25
original=$(j_md5 "$src")
samples() { sox "$1" -t raw - | md5sum | awk '{print $1}'; }
original_samples=$(samples "$src")
frames=$(j_frames "$src")

j_start "$src"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file shows no waveform"
j_grab opened

# Process > Effects, the entry above its last.
j_open_menu p
j_key e
j_key Up Up
j_grab plugin-menu
j_key Return
caption='^DirectX / VST Plug-Ins tone'
j_wait_window "$caption" || j_fail "DirectX plug-Ins... opened no chain editor (windows: $(j_windows))"
j_settle 0.2 0.8
read -r cx cy _ _ <<<"$(j_window_rect "$caption")"
j_grab chain-editor
d_chain_at 270 62
j_settle 0.1 0.5
d_chain_at 406 299
j_wait_no_window "$caption" || j_fail "OK left the chain editor open"
j_settle 0.3 1.5
j_grab processed
LANE="8 130 740 100"
d=$(j_differs opened $LANE processed)
[ "$d" -gt 40 ] || j_fail "after the processing the lane looks as before ($d pixels differ)"

export_as() {
  j_move 700 200
  j_key k
  j_wait_dialog || j_fail "K asked for no file name"
  j_file_dialog_name "$1"
  j_wait_file "$1" || j_fail "K wrote no $1"
  j_wait_no_dialog || j_fail "a dialog stayed after the export"
}
processed=$J_FILES/processed.wav
export_as "$processed"
[ "$(j_frames "$processed")" = "$frames" ] || j_fail "the export holds $(j_frames "$processed") frames, not $frames"
# Every sample doubled: the processed file minus twice the original is
# silent but for the rounding of a sample value.
most=$(sox -m -v 1 "$processed" -v -2 "$src" -n stat 2>&1 |
  awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} END {print (m > n ? m : n)}')
j_near "$most" 0 0.0001 || j_fail "the export is not the tone doubled (differs by up to $most)"
ratio=$(awk -v a="$(sox "$processed" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')" \
  -v b="$(sox "$src" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')" 'BEGIN {printf "%.3f", a / b}')
j_near "$ratio" 2 0.01 || j_fail "the export's level is $ratio times the tone's, not 2"

j_key ctrl+z
j_settle 0.2 1
j_grab undone
d=$(j_differs opened $LANE undone)
[ "$d" -lt 20 ] || j_fail "after Undo the lane differs from the opened file's in $d pixels"
undone=$J_FILES/undone.wav
export_as "$undone"
[ "$(samples "$undone")" = "$original_samples" ] || j_fail "after Undo the export's samples are not the file's"
[ "$(j_md5 "$src")" = "$original" ] || j_fail "the file on the disk changed"
j_note "took ${SECONDS} s"
j_pass
