#!/usr/bin/env bash
# An export onto a file that is there asks once. A sox-made WAV opened from
# the command line is exported with K onto another WAV: the file dialog
# closes on the name and the program's own question comes, alone (no
# replace question of the dialog before it, no second window). Cancel
# keeps every byte of the old file and asks nothing more; the same export
# again, answered Overwrite, replaces the file with the project's audio
# (sox: its length, channels, rate and samples).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
wav=$J_FILES/music.wav
target=$J_FILES/old.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 5 sine 220 sine 330 vol 0.4
sox -n -r 22050 -c 1 -b 16 "$target" synth 2 sine 440 vol 0.3
old_md5=$(j_md5 "$target")
frames=$(j_frames "$wav")
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

caption='^Export project'
# The windows named as the export dialog: the dialog and any question of its own.
dialog_windows() { j_mapped_windows | awk -F'\t' -v p="$caption" '$3 ~ p' | wc -l; }
# The program's windows besides the main one (larger than 50 x 50).
other_windows() {
  local main
  main=$(j_main_id)
  j_mapped_windows | awk -F'\t' -v m="$main" '$1 != m {split($2, r, " "); if (r[3] > 50 && r[4] > 50) n++} END {print n + 0}'
}
# K, the existing file's path typed into the dialog, Return.
export_onto_target() { d_export_name "$target" "$1"; }
# Exactly one question: the program's, with the file dialog gone and no
# other window up, still so a moment later.
one_question() {
  local i seen=0
  for i in $(seq $((J_WAIT * 5))); do
    [ "$(dialog_windows)" -ge 2 ] && { j_grab "$1-dialog-asked"; j_fail "$1: the file dialog asked a question of its own ($(j_windows))"; }
    if [ -n "$(j_window_id '^restorix$')" ] && [ "$(dialog_windows)" = 0 ]; then
      seen=1
      break
    fi
    sleep 0.2
  done
  [ "$seen" = 1 ] || j_fail "$1: no overwrite question after the name ($(j_windows))"
  j_settle 0.3 1
  j_grab "$1"
  [ "$(dialog_windows)" = 0 ] || j_fail "$1: the file dialog came back with the question ($(j_windows))"
  [ "$(other_windows)" = 1 ] || j_fail "$1: not one question alone: $(other_windows) windows ($(j_windows))"
  [ -n "$(j_window_id '^restorix$')" ] || j_fail "$1: the question went by itself ($(j_windows))"
}

# Cancel: the old file as it was, nothing more asked.
export_onto_target cancel
one_question asked-cancel
j_answer '^restorix$' Escape || j_fail "Esc did not close the overwrite question"
j_settle 0.3 1
j_wait_no_dialog 10 || j_fail "Cancel left a window up or asked again ($(j_windows))"
[ "$(j_md5 "$target")" = "$old_md5" ] || j_fail "Cancel to the overwrite question wrote the file"

# Overwrite: the project's audio in the file.
export_onto_target overwrite
one_question asked-overwrite
j_answer '^restorix$' Return || j_fail "Return did not close the overwrite question"
j_wait_md5_change "$target" "$old_md5" || j_fail "Overwrite did not write the file"
j_wait_file "$target" || j_fail "the replaced file never settled"
j_wait_no_dialog || j_fail "a window stayed after the export ($(j_windows))"
j_grab overwritten
[ "$(j_frames "$target")" = "$frames" ] || j_fail "the replaced file has $(j_frames "$target") frames, not $frames"
[ "$(j_channels "$target")" = 2 ] && [ "$(j_rate "$target")" = 44100 ] || j_fail "the replaced file is not the project's format"
difference=$(j_diff_rms "$target" "$wav")
j_near "$difference" 0 0 || j_fail "the replaced file differs from the project's samples (RMS $difference)"
j_note "took ${SECONDS} s"
j_pass
