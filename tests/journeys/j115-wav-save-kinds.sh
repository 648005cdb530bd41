#!/usr/bin/env bash
# WAV files keep their kind when saved, and sox reads what is written
# without a warning. A 32-bit integer WAV from the command line (held as a
# float copy), a range deleted, Ctrl+S: the name is asked once, the file's
# own name given and its replacing confirmed; the file then holds 32-bit
# signed integers of fewer frames and the caption still names it, not a
# copy's name ("int01.wav"). A second edit and Ctrl+S write into it again
# with no name asked. A six-channel 32-bit float WAV opened by File > Open
# goes into six mono float files named as typed, each one channel of the
# file, each read by sox without "missing extended part" or any other
# warning. With the option to open audio files as wave projects, Save As of
# the 32-bit integer file writes 32-bit integers, not floats, and the next
# Ctrl+S goes there without a name asked.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
int=$J_FILES/int.wav
six=$J_FILES/six.wav
sox -n -r 48000 -c 1 -b 32 -e signed-integer "$int" synth 4 sine 440 vol 0.5
sox -n -r 48000 -c 6 -b 32 -e floating-point "$six" synth 1 sine 300 sine 400 sine 500 sine 600 sine 700 sine 800
cp "$int" "$J_FILES/original.wav"

# bits:encoding:channels:rate of a file as soxi reads it.
kind() { echo "$(soxi -b "$1"):$(soxi -e "$1"):$(soxi -c "$1"):$(soxi -r "$1")"; }
# Fails when sox says anything of a file but its data (a warning, an error).
no_warning() {
  local said
  said=$( { soxi "$1" >/dev/null; sox "$1" -n stat; } 2>&1 | grep -E 'WARN|FAIL' || true)
  [ -z "$said" ] || j_fail "sox warns of $(basename "$1"): $said"
}
# A range deleted, Ctrl+S, and the file rewritten with no dialog on the way.
delete_and_save() {
  local file=$1 before
  before=$(j_md5 "$file")
  j_drag 240 300 480 300
  j_key Delete
  j_settle 0.1 0.5
  j_key ctrl+s
  if ! j_wait_md5_change "$file" "$before" 20; then
    j_grab "$2-not-saved"
    j_fail "$2: Ctrl+S did not write $(basename "$file") (windows: $(j_windows))"
  fi
  j_wait_file "$file" || j_fail "$2: the saved file never settled"
  [ -z "$(j_window_id '^Save project as')" ] || j_fail "$2: Ctrl+S asked for a name"
  j_grab "$2"
}

# The save dialog over a file that is there: its name typed, the dialog
# goes and the program's overwrite question alone is answered yes.
save_over() {
  local file=$1 i
  j_wait_window '^Save project as' || j_fail "no Save As dialog ($(j_windows))"
  j_settle 0.1 0.3
  j_type_file_name "$(j_window_rect '^Save project as')" "$file"
  for i in $(seq $((J_WAIT * 3))); do
    [ "$(j_mapped_windows | awk -F'\t' '$3 ~ /^Save project as/' | wc -l)" -lt 2 ] ||
      j_fail "the file dialog asked about $(basename "$file") before the program did ($(j_windows))"
    [ -n "$(j_window_id '^restorix$')" ] && break
    sleep 0.3
  done
  j_wait_window '^restorix$' || j_fail "no overwrite question for $(basename "$file") ($(j_windows))"
  [ -z "$(j_window_id '^Save project as')" ] || j_fail "the file dialog stayed under the overwrite question ($(j_windows))"
  j_answer '^restorix$' Return || j_fail "the overwrite question did not close"
}

j_start "$int"
j_wait_pixels int-opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the 32-bit integer file shows no waveform"
frames=$(j_frames "$int")
before=$(j_md5 "$int")
j_drag 240 300 480 300
j_key Delete
j_settle 0.1 0.5
j_key ctrl+s
save_over "$int"
j_wait_md5_change "$int" "$before" || j_fail "Save onto the file did not write it"
j_wait_file "$int" || j_fail "the saved file never settled"
j_settle 0.2 1
j_grab int-saved
[ "$(kind "$int")" = "32:Signed Integer PCM:1:48000" ] || j_fail "Ctrl+S wrote $(kind "$int"), not the file's 32-bit integers"
no_warning "$int"
once=$(j_frames "$int")
[ "$once" -lt "$frames" ] && [ "$once" -gt $((frames / 2)) ] || j_fail "$once of $frames frames saved"
j_wait_window 'restorix - int\.wav$' || j_fail "after the save the caption names no int.wav ($(j_windows))"
j_windows | grep -q 'int0' && j_fail "the caption names a copy of the file ($(j_windows))"
delete_and_save "$int" int-saved-again
[ "$(kind "$int")" = "32:Signed Integer PCM:1:48000" ] || j_fail "the second Ctrl+S wrote $(kind "$int")"
[ "$(j_frames "$int")" -lt "$once" ] || j_fail "the second save kept $(j_frames "$int") of $once frames"
j_wait_window 'restorix - int\.wav$' || j_fail "after the second save the caption names no int.wav ($(j_windows))"

# The six-channel float file, by File > Open with the keys.
j_open_menu f
j_key o
j_file_dialog '^Load Audio file' "$six" || j_fail "File > Open showed no open dialog"
j_wait_window '^Format conversion in Wave-file' || j_fail "the six-channel file asked nothing ($(j_windows))"
j_settle 0.1 0.5
j_type_file_name "$(j_window_rect '^Format conversion in Wave-file')" "$J_FILES/tracks.wav"
j_wait_file "$J_FILES/tracks06.wav" || j_fail "no file of the sixth channel ($(ls "$J_FILES" | tr '\n' ' '))"
sleep 1
j_grab six-opened
for k in 1 2 3 4 5 6; do
  file=$J_FILES/tracks0$k.wav
  no_warning "$file"
  [ "$(kind "$file")" = "32:Floating Point PCM:1:48000" ] || j_fail "$(basename "$file") is $(kind "$file")"
  sox "$six" "$J_FILES/channel$k.wav" remix "$k"
  rms=$(j_diff_rms "$file" "$J_FILES/channel$k.wav")
  awk -v r="$rms" 'BEGIN {exit !(r < 1e-6)}' || j_fail "$(basename "$file") is not channel $k (RMS $rms)"
done
kill "$J_PID"
wait "$J_PID" 2>/dev/null || true
J_PID=

# Files opened as wave projects: Save As writes the integers.
cp "$J_FILES/original.wav" "$int"
j_ini_set "$RESTORIX_HOME/restorix.ini" Factors Flags3 1073741824
j_start "$int"
j_wait_pixels hd-opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file opened as a wave project shows no waveform"
j_key shift+s
j_file_dialog '^Save project as' "$J_FILES/int-hd.wav" || j_fail "Shift+S showed no Save As dialog ($(j_windows))"
j_wait_file "$J_FILES/int-hd.wav" || j_fail "Save As wrote no int-hd.wav ($(ls "$J_FILES" | tr '\n' ' '))"
j_grab hd-saved-as
[ "$(kind "$J_FILES/int-hd.wav")" = "32:Signed Integer PCM:1:48000" ] ||
  j_fail "Save As of the wave project wrote $(kind "$J_FILES/int-hd.wav"), not 32-bit integers"
no_warning "$J_FILES/int-hd.wav"
[ "$(j_frames "$J_FILES/int-hd.wav")" = "$frames" ] || j_fail "Save As wrote $(j_frames "$J_FILES/int-hd.wav") of $frames frames"
j_wait_window 'restorix - int-hd\.wav$' || j_fail "after Save As the caption names no int-hd.wav ($(j_windows))"
[ "$(j_md5 "$int")" = "$(j_md5 "$J_FILES/original.wav")" ] || j_fail "Save As wrote into the opened file"
delete_and_save "$J_FILES/int-hd.wav" hd-saved
[ "$(kind "$J_FILES/int-hd.wav")" = "32:Signed Integer PCM:1:48000" ] || j_fail "Ctrl+S after Save As wrote $(kind "$J_FILES/int-hd.wav")"
[ "$(j_frames "$J_FILES/int-hd.wav")" -lt "$frames" ] || j_fail "Ctrl+S after Save As kept every frame"
j_note "took ${SECONDS} s"
j_pass "32-bit integers saved as such in place and by Save As; six float channels read without a warning"
