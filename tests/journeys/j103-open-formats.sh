#!/usr/bin/env bash
# Files of the formats sox writes by default, opened as a user opens them.
# restorix started with a six-channel WAV on its command line asks
# "Format conversion in Wave-file..." where the channels go; the name
# typed, six mono files are written, each holding its channel of the file
# as sox reads it, and the arrangement shows them on six tracks. A 32-bit
# integer WAV then opened by File > Open (keys) says "32 Bit" in its
# caption, where a 32-bit float WAV of a name as long says "32 Bit
# (Float)"; saved with Ctrl+S under a new name, soxi reads the file as
# 32-bit signed integers of one channel, its values those of the file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
six=$J_FILES/six.wav
int=$J_FILES/int.wav
flt=$J_FILES/flt.wav
sox -n -c 6 "$six" synth 1 sine 300 sine 400 sine 500 sine 600 sine 700 sine 800 2>/dev/null
sox -n -b 32 -e signed-integer "$int" synth 1 sine 440 vol 0.5
sox -n -b 32 -e floating-point "$flt" synth 1 sine 440 vol 0.5

j_start "$six"
j_wait_window '^Format conversion in Wave-file' ||
  j_fail "the six-channel file asked nothing: it was not opened (windows: $(j_windows))"
sleep 0.5
j_grab six-asked
j_type_file_name "$(j_window_rect '^Format conversion in Wave-file')" "$J_FILES/tracks.wav"
j_wait_file "$J_FILES/tracks06.wav" || j_fail "no file of the sixth channel"
j_wait_pixels six-opened 140 135 560 40 "$J_WAVE_RGB" 5000 || j_fail "the first channel's track shows no waveform"
# Every channel on a track of its own, one under the other.
for k in 1 2 3 4 5 6; do
  y=$((135 + 58 * (k - 1)))
  [ "$(j_count six-opened 140 "$y" 560 40 "$J_WAVE_RGB")" -gt 5000 ] || j_fail "track $k shows no waveform"
  file=$J_FILES/tracks0$k.wav
  # (sox warns of the float files' format chunk without its size word.)
  format="$(j_channels "$file" 2>/dev/null):$(j_rate "$file" 2>/dev/null):$(j_frames "$file" 2>/dev/null)"
  [ "$format" = 1:48000:48000 ] || j_fail "$file is channels:rate:frames $format, not one of the file's channels"
  sox "$six" "$J_FILES/channel$k.wav" remix "$k"
  rms=$(j_diff_rms "$file" "$J_FILES/channel$k.wav" 2>/dev/null)
  awk -v r="$rms" 'BEGIN {exit !(r < 1e-6)}' || j_fail "$file differs from channel $k of the file (RMS $rms)"
done

# File > Open with the keys, the 32-bit integer file typed.
j_open_menu f
j_key o
j_wait_window '^Load Audio file' || j_fail "File > Open showed no open dialog"
j_file_dialog '^Load Audio file' "$int" || j_fail "the open dialog did not close"
j_wait_window 'int.wav' || j_fail "the 32-bit integer file got no window ($(j_windows))"
j_settle 0.2 1
j_grab int-opened
# The caption's text, from its left edge to the end of its last character.
caption_width() {
  convert "$J_GRABS/$1.png" -crop 760x14+8+85 +repage -fuzz 15% -trim -format "%w" info:
}
j_wait_pixels int-shown 10 240 930 250 "$J_WAVE_RGB" 20000 || j_fail "the 32-bit integer file shows no waveform"
intWidth=$(caption_width int-opened)

# Saved under a new name: 32-bit signed integers again, at the file's level.
j_click 500 560
j_key ctrl+s
j_wait_window '^Save project as' || j_fail "Ctrl+S asked for no name (windows: $(j_windows))"
j_settle 0.1 0.3
j_type_file_name "$(j_window_rect '^Save project as')" "$J_FILES/int-saved.wav"
j_wait_file "$J_FILES/int-saved.wav" || j_fail "Ctrl+S wrote no file"
j_wait_no_window '^Save project as' || j_fail "the save dialog stayed"
saved=$J_FILES/int-saved.wav
got="$(soxi -b "$saved"):$(soxi -e "$saved"):$(soxi -c "$saved"):$(soxi -r "$saved"):$(soxi -s "$saved")"
[ "$got" = "32:Signed Integer PCM:1:48000:48000" ] ||
  j_fail "saved as bits:encoding:channels:rate:frames $got, not the 32-bit integers opened"
# A float keeps 24 bits of the integers: the values agree to 2^-24.
far=$(paste <(sox "$int" -t dat - | awk '!/^;/ {print $2}') <(sox "$saved" -t dat - | awk '!/^;/ {print $2}') |
  awk '{d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d} END {printf "%.9f\n", m}')
awk -v d="$far" 'BEGIN {exit !(d < 1e-7)}' || j_fail "the saved values differ from the file's by up to $far"

# A float file of a name as long: the same caption with " (Float)" after
# the bits, so its text is wider.
j_open_menu f
j_key o
j_wait_window '^Load Audio file' || j_fail "File > Open showed no open dialog"
j_file_dialog '^Load Audio file' "$flt" || j_fail "the open dialog did not close"
j_wait_window 'flt.wav' || j_fail "the float file got no window ($(j_windows))"
j_settle 0.2 1
j_grab flt-opened
fltWidth=$(caption_width flt-opened)
j_note "caption text widths: integers $intWidth, float $fltWidth"
[ "$intWidth" -gt 200 ] || j_fail "the integer file's window shows no caption text"
[ $((fltWidth - intWidth)) -ge 25 ] ||
  j_fail "the integer file's caption is as wide as the float's ($intWidth, $fltWidth): it names no other format"
j_pass "six channels on six tracks, 32-bit integers captioned and saved as such"
