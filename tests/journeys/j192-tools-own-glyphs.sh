#!/usr/bin/env bash
# The tools window's buttons each show their own command's glyph: on a
# first start no two wizard buttons, mouse-mode buttons or plain tool
# buttons carry the same face. Clicking each mouse mode in turn lights it,
# and the lit faces differ from one another too.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
rm -f "$RESTORIX_HOME/restorix.ini"
LIT=240,160,40
j_start
j_wait_window '^Tools Window$' || j_fail "a first start shows no tools window (windows: $(j_windows))"
# A loaded machine shows the window before its skin has sized it: its size
# is read until it is the skin's or the wait is over.
for i in $(seq $((J_WAIT * 5))); do
  read -r tx ty tw th <<<"$(j_window_rect '^Tools Window$')"
  [ "$tw" = 544 ] && [ "$th" = 64 ] && break
  sleep 0.2
done
[ "$tw" = 544 ] && [ "$th" = 64 ] || j_fail "the tools window is $tw x $th, not the 544 x 64 of its skin"
j_settle 0.2 1
j_grab out
# A fingerprint of the 28 x 24 key at x, y of the window in a grab.
key_sum() { convert "$J_GRABS/$1.png" -crop "28x24+$((tx + $2))+$((ty + $3))" +repage -depth 8 rgb:- | md5sum | cut -c1-12; }
# Whether a list of fingerprints holds one twice.
twice() { printf '%s\n' "$@" | sort | uniq -d | head -1; }
wizards=() modes=() tools=()
for c in 0 1 2 3; do wizards+=("$(key_sum out $((6 + 30 * c)) 6)"); done
for c in 0 1 2 3 4 5; do modes+=("$(key_sum out $((136 + 30 * c)) 6)"); done
TOOL_X=(6 36 66 96 126 - - - 354 384 - 480 510)
for c in 0 1 2 3 4 8 9 11 12; do tools+=("$(key_sum out "${TOOL_X[$c]}" 34)"); done
j_note "wizards ${wizards[*]}"
j_note "tools ${tools[*]}"
[ -z "$(twice "${wizards[@]}")" ] || j_fail "two wizard buttons show the same face: ${wizards[*]}"
[ -z "$(twice "${tools[@]}")" ] || j_fail "two tool buttons show the same face: ${tools[*]}"
# The move mode is lit at the start: the five others, out, differ.
[ -z "$(twice "${modes[@]:1}")" ] || j_fail "two mouse-mode buttons show the same face: ${modes[*]:1}"
# Each mode clicked in turn lights its own lit face.
lit=()
for c in 5 4 3 2 1 0; do
  x=$((136 + 30 * c))
  j_click $((tx + x + 14)) $((ty + 18))
  j_move $((tx + 200)) $((ty + 200))
  j_wait_pixels "mode$c" $((tx + x + 2)) $((ty + 8)) 24 20 $LIT 400 || j_fail "a click on mouse mode $c did not light it"
  lit+=("$(key_sum "mode$c" "$x" 6)")
done
j_note "lit modes ${lit[*]}"
[ -z "$(twice "${lit[@]}")" ] || j_fail "two lit mouse-mode buttons show the same face: ${lit[*]}"
j_exit_through_menu || j_fail "File > Exit did not end the program"
j_pass "every button its own glyph, out and lit"
