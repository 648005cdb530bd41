#!/usr/bin/env bash
# A click on a strip's EQ button and one on its link button are undo steps
# of their own. Two sox-made tones, 1 kHz on track 1 and 3 kHz on track 2
# of a new arrangement, exported once; Window > Mixer. Track 1's mid-low EQ
# knob turned up (+6 dB at 1 kHz, as j82) lights its EQ button; a click on
# the button takes the EQ out (dark, the export as at first). Ctrl+Z in the
# arrangement takes back the click alone: the button is lit and the export
# holds the 1 kHz tone 6 dB up again; Ctrl+Y takes the EQ out again. Undo
# took back the knob's turn instead, the click taking no step.
# Then Ctrl+S saves the arrangement; a click on track 2's link button (it
# links the pair) lights it and Ctrl+S saves the file with the links;
# Ctrl+Z puts the button out and the arrangement saved again is byte for
# byte the one saved before the click (but the time of the save it
# holds). Undo gave back no link.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones_exported ""
level() { d_rms_db "$J_FILES/$1.wav" 3 9 sinc "$2"; }
d_mixer_strips
eq1() { echo $((ox + 33)) $((oy + 598)) 22 10; }
link2() { echo $((ox + 65)) $((oy + 598)) 22 10; }
# The export `$1` holds the 1 kHz tone `$2` dB over the first one, else
# the journey fails with `$3`.
tone_over() {
  local over
  d_export_arrangement "$1"
  over=$(d_sub "$(level "$1" 800-1250)" "$(level plain 800-1250)")
  j_near "$over" "$2" 0.1 || j_fail "$3: the 1 kHz tone is $over dB from the first, not $2"
}
# Ctrl+Z or Ctrl+Y (`$1`) in the arrangement, the console grabbed as `$2`.
step() {
  j_click 1000 480
  j_key "$1"
  j_settle 0.2 1
  j_grab "$2"
}
d_knob_drag $((ox + 10)) $((oy + 170)) "0 -20" "10 -25" "20 -20" "40 -40" "80 -80"
j_grab turned
tone_over turned 6 "the EQ knob turned up"
j_click $((ox + 44)) $((oy + 603))
j_settle 0.1 0.5
j_grab switched
[ "$(j_differs turned $(eq1) switched)" -gt 20 ] || j_fail "a click on track 1's EQ button changed nothing on it"
tone_over switched 0 "with the EQ button clicked"
step ctrl+z undone
[ "$(j_differs turned $(eq1) undone)" -lt 10 ] || j_fail "after Undo track 1's EQ button is not as before the click"
tone_over undone 6 "after Undo (not the EQ's +6: Undo did not take back the click alone)"
step ctrl+y redone
[ "$(j_differs switched $(eq1) redone)" -lt 10 ] || j_fail "after Redo track 1's EQ button is not as the click left it"
tone_over redone 0 "after Redo"
for f in plain turned switched undone redone; do j_note "$f: 1k $(level $f 800-1250) 3k $(level $f 2500-3500)"; done

# The links.
vip=$J_FILES/links.VIP
j_move 500 250
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
j_settle 0.2 1
cp "$vip" "$J_FILES/before.VIP"
j_grab unlinked
j_click $((ox + 76)) $((oy + 603))
j_settle 0.1 0.5
j_grab linked
[ "$(j_differs unlinked $(link2) linked)" -gt 20 ] || j_fail "a click on track 2's link button did not light it"
save_again() {
  j_click 1000 480
  j_key ctrl+s
  j_settle 0.3 1.5
  cp "$vip" "$J_FILES/$1.VIP"
}
save_again linked
[ "$(stat -c %s "$J_FILES/linked.VIP")" != "$(stat -c %s "$J_FILES/before.VIP")" ] ||
  j_fail "the arrangement saved with the link is no larger than the one saved before it: it holds no links"
step ctrl+z link_undone
[ "$(j_differs unlinked $(link2) link_undone)" -lt 10 ] || j_fail "after Undo track 2's link button is still lit"
save_again link_undone
# Kept beside the grabs, for a look at a difference.
cp "$J_FILES/before.VIP" "$J_FILES/linked.VIP" "$J_FILES/link_undone.VIP" "$J_GRABS/"
# Every byte the same but the time of the save (word 484 of "PROI").
saved=$(($(grep -m1 -obUa PROI "$J_FILES/before.VIP" | cut -d: -f1) + 8 + 484))
other=$({ cmp -l "$J_FILES/before.VIP" "$J_FILES/link_undone.VIP" 2>&1 || true; } |
  awk -v s="$saved" '$1 !~ /^[0-9]+$/ || $1 - 1 < s || $1 - 1 >= s + 4 {n++} END {print n + 0}')
j_note "bytes that differ besides the save's time: $other"
[ "$other" -eq 0 ] || j_fail "the arrangement saved after Undo of the link differs from the one saved before the click in $other bytes"
j_note "took ${SECONDS} s"
j_pass
