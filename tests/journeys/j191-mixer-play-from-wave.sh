#!/usr/bin/env bash
# The console plays the arrangement it shows, and shows the user which:
# restorix started with a sox tone opens it in a wave window over the
# arrangement every start makes. Window > Mixer shows that arrangement's
# console (a wave project has none). The tail's "Play/Stop" brings the
# arrangement's window forward over the wave window before it plays it,
# so that the lit play lamp belongs to the window in front; a second
# click stops and puts the lamp out. The wave window stayed in front, the lamp lit over a tone
# that did not play.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
sox -n -r 44100 -b 16 -c 2 "$J_FILES/tone.wav" synth 3 sine 440 vol 0.3
j_start "$J_FILES/tone.wav"
sleep 1.5
d_mixer_strips
# Beside the console: the wave window's caption and its waveform.
CAPTION="10 84 360 14"
LANES="520 150 220 170"
# The transport's buttons below, whose play lamp lights while it plays.
LAMPS="176 935 160 18"
j_click $((ox + mstrips + 200 + 34)) $((oy + 4 + 7))
sleep 1
j_grab playing
c=$(j_differs console $CAPTION playing) l=$(j_differs console $LANES playing)
j_note "after Play/Stop: caption $c, lanes $l pixels differ"
[ "$c" -gt 100 ] && [ "$l" -gt 3000 ] ||
  j_fail "Play/Stop of the console left the wave window in front ($c caption, $l lane pixels differ)"
p=$(j_differs console $LAMPS playing)
[ "$p" -gt 50 ] || j_fail "no play lamp lit after Play/Stop ($p pixels differ)"
j_click $((ox + mstrips + 200 + 34)) $((oy + 4 + 7))
sleep 1
j_grab stopped
d=$(j_differs playing $LANES stopped)
j_note "after the second click: $d lane pixels differ"
[ "$d" -lt 500 ] || j_fail "the stop changed the window in front ($d pixels differ)"
p=$(j_differs console $LAMPS stopped)
[ "$p" -lt 30 ] || j_fail "the play lamp stayed lit after the stop ($p pixels differ)"
j_note "took ${SECONDS} s"
j_pass
