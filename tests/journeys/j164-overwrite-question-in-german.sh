#!/usr/bin/env bash
# The question before an export replaces a file speaks the language chosen.
# A sox-made WAV is exported with K onto another WAV and the question's box
# is grabbed in English; Options > German locale (the menu's last item);
# the same export asks again, its box now in German (its text and buttons
# differ from the English box's), and Escape keeps every byte of the file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
wav=$J_FILES/music.wav
target=$J_FILES/old.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 5 sine 220 sine 330 vol 0.4
sox -n -r 22050 -c 1 -b 16 "$target" synth 2 sine 440 vol 0.3
old_md5=$(j_md5 "$target")
j_start "$wav"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file's waveform never showed"

caption='^Export project'
# K, the existing file's path typed into the dialog, Return; then the
# question's box (the program's window besides the main one) is grabbed as
# `$1`, its place in Q.
export_and_grab_question() {
  d_export_name "$target" "$1"
  j_wait_no_window "$caption" || j_fail "$1: the file dialog stayed ($(j_windows))"
  local main i
  main=$(j_main_id)
  Q=
  for i in $(seq $((J_WAIT * 5))); do
    Q=$(j_mapped_windows | awk -F'\t' -v m="$main" '$1 != m {split($2, r, " "); if (r[3] > 50 && r[4] > 50) {print $2; exit}}')
    [ -n "$Q" ] && break
    sleep 0.2
  done
  [ -n "$Q" ] || j_fail "$1: no overwrite question after the name ($(j_windows))"
  j_settle 0.3 1
  j_grab "$1"
  j_note "$1: the question at $Q"
}

export_and_grab_question english
english=$Q
j_answer '^restorix$' Escape || j_fail "Esc did not close the English question"
j_wait_no_dialog 10 || j_fail "Cancel left a window up ($(j_windows))"

# Options > German locale: the menu's last item.
d_menu o Up Return
j_settle 0.3 1

export_and_grab_question german
read -r ex ey ew eh <<<"$english"
read -r gx gy gw gh <<<"$Q"
if [ "$ew $eh" = "$gw $gh" ]; then
  changed=$(j_differs english "$ex" "$ey" "$ew" "$eh" german)
  j_note "the German box is the English one's size; $changed pixels differ"
  d_ge "$changed" 300 || j_fail "the question did not change with the language ($changed pixels differ)"
else
  j_note "the German box is $gw x $gh, the English one $ew x $eh"
fi
j_answer '^restorix$' Escape || j_fail "Esc did not close the German question"
j_wait_no_dialog 10 || j_fail "Cancel left a window up ($(j_windows))"
[ "$(j_md5 "$target")" = "$old_md5" ] || j_fail "Cancel to the overwrite question wrote the file"
j_note "took ${SECONDS} s"
j_pass
