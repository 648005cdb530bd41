#!/usr/bin/env bash
# An export onto a file the user write-protected is refused before any
# Overwrite question. A sox-made WAV opened from the
# command line is exported with K onto a read-only "old.mp3": the program
# says the file cannot be written, and after OK the export's dialog comes
# again (Return there would have answered an Overwrite question and
# replaced the file). Esc ends the export: old.mp3 keeps its bytes and its
# mode, and no work file is left beside it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
wav=$J_FILES/music.wav
protected=$J_FILES/old.mp3
sox -n -r 44100 -c 2 -b 16 "$wav" synth 3 sine 220 sine 330 vol 0.4
sox -n -r 22050 -c 1 -b 16 -t wav "$protected" synth 1 sine 440 vol 0.3
chmod 444 "$protected"
old_md5=$(j_md5 "$protected")
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

caption='^Export project'
# K, a path typed into the export's dialog, Return.
export_onto() { d_export_name "$2" "$1"; }
# The program's word after the name, OK to it, and the dialog back; Esc.
refused_and_asked_again() {
  j_wait_no_window "$caption" 15 || j_fail "$1: the dialog took no name ($(j_windows))"
  j_wait_window '^restorix$' 15 || j_fail "$1: nothing was said about the name ($(j_windows))"
  j_settle 0.3 1
  j_grab "$1-told"
  j_answer '^restorix$' Return || j_fail "$1: Return did not close the message"
  j_wait_window "$caption" 15 || { j_grab "$1-no-dialog"; j_fail "$1: the export's dialog did not come again ($(j_windows))"; }
  j_settle 0.3 1
  j_grab "$1-asked-again"
  j_answer "$caption" Escape || j_fail "$1: Esc did not close the export's dialog"
  j_wait_no_dialog 10 || j_fail "$1: a window stayed after Esc ($(j_windows))"
}

export_onto protected "$protected"
refused_and_asked_again protected
sleep 1
[ "$(j_md5 "$protected")" = "$old_md5" ] || j_fail "the write-protected file was replaced"
[ "$(stat -c %a "$protected")" = 444 ] || j_fail "the write-protected file is now mode $(stat -c %a "$protected")"

leftovers=$(ls -A "$J_FILES" | grep -v -x -e music.wav -e old.mp3 -e 'music\..*' || true)
[ -z "$leftovers" ] || j_fail "files left beside: $leftovers"
j_note "took ${SECONDS} s"
j_pass
