#!/usr/bin/env bash
# Testing a plug-in chain on the marked range while it plays. The test gain
# plug-in lies in the user's VST folder with a default bank that doubles
# its gain; the play parameters send what plays to the file output. A
# sox-made stereo tone whose loudness steps every half second is opened and
# 1 s to 2 s marked; in the chain editor of Process > Effects > "DirectX
# plug-Ins..." the plug-in is inserted and "&Test" pressed: the marked
# second plays through the chain again and again until Test is pressed once
# more. The played file holds more than two rounds of the second, each
# sample the file's doubled, the round starting again at 1 s. Then OK
# renders the range: the export has it doubled and the rest as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_gain_plugin_folder rx_test_gain.so "x2 gain"
src=$J_FILES/test.wav
# Loud and soft halves: a round that did not start at the range's start,
# or a part of the file outside the range, shows in the played file.
sox -n -r 44100 -c 2 -b 16 "$J_FILES/a.wav" synth 0.5 sine 440 vol 0.3
sox -n -r 44100 -c 2 -b 16 "$J_FILES/b.wav" synth 0.5 sine 660 vol 0.1
sox "$J_FILES/a.wav" "$J_FILES/b.wav" "$J_FILES/a.wav" "$J_FILES/b.wav" \
  "$J_FILES/a.wav" "$J_FILES/b.wav" "$J_FILES/a.wav" "$J_FILES/b.wav" "$src"
j_start "$src"
j_wait_pixels opened 8 128 740 230 "$J_WAVE_RGB" 5000 || j_fail "the file shows no waveform"
d_file_output
d_mark 0.25 0.5
caption='^DirectX / VST Plug-Ins test'
d_destructive_chain_inserted "$caption"
d_chain_at $D_CHAIN_TEST
sleep 3.5
j_grab testing
d_chain_at $D_CHAIN_TEST
d_played tested "Test"
frames=$(j_frames "$J_GRABS/tested.wav")
j_note "the test played $frames frames"
[ "$frames" -ge 100000 ] || j_fail "the test played $frames frames, not over two rounds of the marked second"
# Where the marked second starts in the file: the mark begins at a pixel,
# so the best match of the first played round against the doubled file
# near 1 s says it.
sox "$src" "$J_FILES/doubled.wav" vol 2
match() {
  sox -m -v 1 "$J_GRABS/tested.wav" -v -1 "|sox $J_FILES/doubled.wav -p trim ${1}s" -n trim "$2" "=$3" stat 2>&1 |
    awk '/RMS +amplitude/ {print $3}'
}
best=$(for off in $(seq 43900 5 44300); do echo "$(match "$off" 0.1 0.9) $off"; done | sort -g | head -1)
read -r rms off <<<"$best"
j_note "the first round matches the doubled file from frame $off (RMS difference $rms)"
j_near "$rms" 0 0.0002 || j_fail "the first round is not the marked range doubled (RMS difference $rms at best)"
# The marked span ends at a pixel too: its length is where the second
# round matches the file from the same start again.
best=$(for len in $(seq 21900 5 22300); do
  sox -m -v 1 "|sox $J_GRABS/tested.wav -p trim $((2 * len))s" -v -1 "|sox $J_FILES/doubled.wav -p trim ${off}s" \
    -n trim 0.05 =0.4 stat 2>&1 | awk -v l="$((2 * len))" '/RMS +amplitude/ {print $3, l}'
done | sort -g | head -1)
read -r rms2 span <<<"$best"
j_note "the second round starts after $span frames (RMS difference $rms2)"
[ "$span" -ge 43800 ] && [ "$span" -le 44600 ] || j_fail "the second round starts after $span frames, not the marked second's"
j_near "$rms2" 0 0.0002 || j_fail "the second round is not the marked range doubled from its start (RMS $rms2)"
level=$(d_sub "$(d_rms_db "$J_GRABS/tested.wav" 1.2 1.4)" "$(d_rms_db "$src" 1.2 1.4)")
j_note "in the second round the test is $level dB over the file"
j_near "$level" 6.02 0.1 || j_fail "the second round is $level dB over the file, not heard through the chain"
# OK renders the range through the same chain.
d_chain_at $D_CHAIN_OK
j_wait_no_window "$caption" || j_fail "OK left the chain editor open"
sleep 1
d_export "$J_FILES/rendered.wav"
inside=$(d_sub "$(d_rms_db "$J_FILES/rendered.wav" 1.1 1.9)" "$(d_rms_db "$src" 1.1 1.9)")
j_near "$inside" 6.02 0.05 || j_fail "the rendered range is $inside dB over the file, not 6.02"
most=$(sox -m -v 1 "$J_FILES/rendered.wav" -v -1 "$src" -n trim 2.1 =4 stat 2>&1 |
  awk '/Maximum amplitude/ {m = $3} /Minimum amplitude/ {n = -$3} END {print (m > n ? m : n)}')
j_near "$most" 0 0.00002 || j_fail "after the range the export differs from the file by $most"
j_note "took ${SECONDS} s"
j_pass
