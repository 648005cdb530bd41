#!/usr/bin/env bash
# An AAC file opened: restorix started empty, File > Open clicked, the
# path of an ffmpeg-made stereo .m4a typed. "Format conversion in
# Wave-file..." asks where its WAV goes; the name typed, the decoded sound
# shows as a waveform in its own window. Exported as a WAV with K, it is
# ffmpeg's own decode of the .m4a, value for value within one step, of the
# same length, rate and channels.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
command -v ffmpeg >/dev/null || j_fail "ffmpeg is needed (tools/deps.sh installs it)"
m4a=$J_FILES/song.m4a
wave=$J_FILES/song-decoded.wav
out=$J_FILES/exported.wav
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=4" \
  -af "volume=5" -ac 2 -c:a aac -b:a 128k "$m4a" || j_fail "ffmpeg made no .m4a"
ffmpeg -nostdin -loglevel error -y -i "$m4a" -c:a pcm_s16le "$J_FILES/reference.wav" || j_fail "ffmpeg cannot decode its .m4a"

j_start
j_grab started
j_click 37 38
j_click 44 99
j_wait_window '^Load Audio file' || j_fail "File > Open showed no open dialog"
j_file_dialog '^Load Audio file' "$m4a" || j_fail "the open dialog did not close"
j_wait_window '^Format conversion in Wave-file' || j_fail "opening the .m4a asked for no WAV name (windows: $(j_windows))"
j_settle 0.1 0.3
j_grab asked
j_type_file_name "$(j_window_rect '^Format conversion in Wave-file')" "$wave"
j_wait_window 'song-decoded' || j_fail "the decoded file got no window ($(j_windows))"
j_wait_pixels decoded 10 130 700 300 "$J_WAVE_RGB" 20000 || j_fail "the decoded file shows no waveform"
j_click 300 250
d_export "$out"
[ "$(j_rate "$out")" = 48000 ] || j_fail "the export's rate is $(j_rate "$out"), not the .m4a's 48000"
[ "$(j_channels "$out")" = 2 ] || j_fail "the export has $(j_channels "$out") channels, not 2"
[ "$(j_frames "$out")" = "$(j_frames "$J_FILES/reference.wav")" ] ||
  j_fail "the export holds $(j_frames "$out") frames, ffmpeg's decode $(j_frames "$J_FILES/reference.wav")"
peak=$(sox -m -v 1 "$out" -v -1 "$J_FILES/reference.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
j_note "largest difference to ffmpeg's decode: $peak"
awk -v p="$peak" 'BEGIN {exit !(p <= 2.0 / 32768)}' || j_fail "the export differs from ffmpeg's decode by up to $peak"
j_pass "the .m4a opened, shown and exported as ffmpeg decodes it"
