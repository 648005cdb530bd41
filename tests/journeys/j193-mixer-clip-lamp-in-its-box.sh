#!/usr/bin/env bash
# The mixer console's clip lamps stay in their 18 x 12 boxes: on two
# tracks of a new arrangement (Window > Mixer), track 1's lamp shows its
# dark face inside its box, and the columns right of the box, up to where
# the next strip's meter stands, show none of it (a button face wider than
# the lamp ran into the next strip).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
d_two_tone_console
EDGE=110,110,110 FACE=72,72,72
# The lamp's left edge: the first column of its edge colour across its
# middle row, near where the skin puts it (40 into the strip).
lx=
for x in $(seq $((ox + 36)) $((ox + 46))); do
  [ "$(j_pixel console "$x" $((oy + 426)))" = "$EDGE" ] && { lx=$x; break; }
done
[ -n "$lx" ] || j_fail "track 1's clip lamp has no edge near its place"
lamp() { echo "$lx" $((oy + 420)) 18 12; }
beside() { echo $((lx + 18)) $((oy + 420)) 4 14; }
below() { echo "$lx" $((oy + 432)) 18 2; }
inside=$(j_count console $(lamp) $FACE)
j_note "lamp face pixels $inside; beside: face $(j_count console $(beside) $FACE), edge $(j_count console $(beside) $EDGE); below: edge $(j_count console $(below) $EDGE)"
[ "$inside" -gt 100 ] || j_fail "track 1's clip lamp is not a dark lamp at its place ($inside face pixels)"
for colour in $FACE $EDGE; do
  n=$(j_count console $(beside) $colour)
  [ "$n" = 0 ] || j_fail "track 1's clip lamp runs $n pixels ($colour) past its box to the right"
  n=$(j_count console $(below) $colour)
  [ "$n" = 0 ] || j_fail "track 1's clip lamp runs $n pixels ($colour) below its box"
done
j_exit_through_menu || true
j_pass "the clip lamp inside its box"
