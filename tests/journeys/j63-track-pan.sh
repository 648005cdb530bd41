#!/usr/bin/env bash
# A sox-made stereo tone in a new arrangement; track 1's pan slider in its
# header dragged to the right: the export takes the left side down and
# keeps the right. Ctrl+S, File > Exit, restorix started again on the
# file: the export is panned as before (it played centred after a reopen).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
tone=$J_FILES/tone.wav
vip=$J_FILES/trackpan.VIP
sox -n -r 44100 -c 2 -b 16 "$tone" synth 4 sine 1000 vol 0.25
side() { d_rms_db "$J_FILES/$1.wav" 1 3 remix "$2"; }
j_start
d_arrangement_of "$tone"
d_export "$J_FILES/centred.wav"
j_grab centred
# The header's second slider is the pan: dragged 15 pixels to the right.
j_drag 45 204 60 204
j_settle 0.1 0.5
j_grab panned
d_export "$J_FILES/panned.wav"
d_save_exit_reopen "$vip" 'trackpan'
j_grab reopened
d_export "$J_FILES/reopened.wav"
# The header's pan field (x 86..124, y 197..210) shows the pan, and the
# same after the reopen.
[ "$(j_differs centred 86 197 38 13 panned)" -gt 10 ] || j_fail "the header's pan field did not change with the drag"
[ "$(j_differs panned 86 197 38 13 reopened)" -lt 5 ] || j_fail "the reopened header shows another pan"
for f in centred panned reopened; do j_note "$f: L $(side $f 1) R $(side $f 2)"; done
j_near "$(d_sub "$(side centred 1)" "$(side centred 2)")" 0 0.05 || j_fail "the imported tone is not centred"
down=$(d_sub "$(side panned 1)" "$(side centred 1)")
d_ge -1 "$down" || j_fail "the pan took the left side down by only $down dB"
j_near "$(d_sub "$(side panned 2)" "$(side centred 2)")" 0 0.05 || j_fail "the pan changed the right side"
for s in 1 2; do
  j_near "$(d_sub "$(side reopened $s)" "$(side panned $s)")" 0 0.05 ||
    j_fail "side $s of the reopened export differs from the panned one: $(side reopened $s) vs $(side panned $s) dB"
done
j_note "took ${SECONDS} s"
j_pass
