#!/usr/bin/env bash
# A wave exported through a compressor: restorix opened on a sox-made
# stereo tone, File > Export > "Compressed WAV file...", the name typed
# into "Export project...", then in "Choice of Audio compressor" the
# compressor "ADPCM Microsoft" picked from the drop-down by keys and OK,
# and in "Compression settings" its first format (the tone's own) by OK.
# ffprobe reads the file as ADPCM of the tone's rate, channels and length,
# and ffmpeg's decode of it is the tone within what ADPCM keeps.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
command -v ffprobe >/dev/null || j_fail "ffprobe is needed (tools/deps.sh installs it)"
wav=$J_FILES/tone.wav
out=$J_FILES/packed.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 3 sine 440 vol 0.4
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"
j_click 300 300

j_open_menu f
j_key e
j_settle 0.1 0.3
j_grab export-menu
# "Compressed WAV file..." is the tenth entry of File > Export.
j_key Down Down Down Down Down Down Down Down Down
j_grab export-entry
j_key Return
j_wait_window '^Export project' || j_fail "Compressed WAV file... asked for no file name (windows: $(j_windows))"
j_settle 0.1 0.3
j_type_file_name "$(j_window_rect '^Export project')" "$out"
d_dialog '^Choice of Audio compressor'
j_grab compressor-dialog
# A click into the drop-down, its top with Home ("<None>" sorts first),
# three down to "ADPCM Microsoft"; Return is OK.
d_click 130 55
j_key Home Down Down Down
j_settle 0.1 0.3
j_grab compressor-chosen
j_key Return
j_wait_no_window '^Choice of Audio compressor' || j_fail "OK did not close the compressor dialog"
# ADPCM writes stereo or mono: "Compression settings" offers both, the
# stream's own (stereo) first; OK takes it.
d_dialog '^Compression settings'
j_grab settings-dialog
j_key Return
j_wait_no_window '^Compression settings' || j_fail "OK did not close the compression settings"
j_wait_file "$out" || j_fail "no file $out was written"
j_settle 0.2 0.5
got=$(ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "$out")
[ "$got" = "adpcm_ms,44100,2" ] || j_fail "ffprobe reads the export as '$got', not ADPCM Microsoft at 44100 Hz stereo"
seconds=$(j_duration "$out")
j_near "$seconds" 3 0.05 || j_fail "the export lasts $seconds s, not the tone's 3 s"
# The decoded export is the tone: the difference stays below what ADPCM
# loses (about -40 dB of the tone's level).
ffmpeg -nostdin -loglevel error -y -i "$out" -c:a pcm_s16le "$J_FILES/decoded.wav" || j_fail "ffmpeg cannot decode the export"
rms=$(sox -m -v 1 "$wav" -v -1 "$J_FILES/decoded.wav" -n trim 0 2.9 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
j_note "RMS of export minus tone: $rms"
awk -v r="$rms" 'BEGIN {exit !(r < 0.01)}' || j_fail "the decoded export differs from the tone by RMS $rms"
j_pass "ADPCM export read by ffprobe, decoded as the tone"
