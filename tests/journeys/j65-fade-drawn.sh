#!/usr/bin/env bash
# A two-second sox tone in a new arrangement; the object's top left corner
# dragged 200 pixels to the right draws a fade-in: the export starts quiet
# and grows, and the screen shows the fade at once (the object's wave gives
# way to the lane's ground at its start) — it was heard but not drawn.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 2 sine 1000 vol 0.5
j_start
d_arrangement_of "$tone"
j_grab before
j_drag 130 132 330 132
j_settle 0.2 1
j_grab faded
d_export "$J_FILES/faded.wav"
f=$J_FILES/faded.wav
j_note "0-0.2 s $(d_rms_db "$f" 0 0.2) dB, 1-2 s $(d_rms_db "$f" 1 1.9) dB"
d_ge -15 "$(d_rms_db "$f" 0 0.2)" || j_fail "the export does not start faded ($(d_rms_db "$f" 0 0.2) dB)"
d_ge "$(d_rms_db "$f" 1 1.9)" -10 || j_fail "the export lost the tone after the fade"
# On screen: where the fade begins the wave's band (x 130..230, y 190..200)
# is no longer the wave's colour.
wave() { j_count "$1" 130 190 100 10 "$J_WAVE_RGB"; }
[ "$(wave before)" -gt 800 ] || j_fail "no wave shows at the object's start before the drag ($(wave before))"
[ "$(j_differs before 130 190 100 10 faded)" -gt 300 ] || j_fail "the fade-in is heard but not drawn"
j_note "took ${SECONDS} s"
j_pass
