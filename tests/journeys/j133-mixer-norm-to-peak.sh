#!/usr/bin/env bash
# The master's "Norm" button raises the master to the peaks it played. A
# sox-made stereo tone, its left side at half of full scale (-6 dB) and
# its right at 0.7071 (-3 dB), in a new arrangement; the play parameters
# send what plays to the file output. Exported once as it is; played
# (space) for two seconds and stopped; in Window > Mixer the master
# section's "Norm" (left of the peak displays) clicked: both master faders
# move up. A stereo arrangement starts with the master faders linked, so
# both sides are raised by what the louder played peak implied: in the
# export after it (sox) the right side peaks at 0.99 of full scale and the
# left stays 3 dB below it. Ctrl+Z in the arrangement takes the press
# back: the export is as at first.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 1000 sine 1000 remix 1v0.5 2v0.7071
j_start
d_file_output
d_arrangement_of "$src"
d_export_arrangement plain
# pk FILE SIDE: sox's peak level of that side in dB.
pk() { sox "$1" -n remix "$2" stats 2>&1 | awk '/^Pk lev dB/ {print $4}'; }
j_note "plain peaks: L $(pk "$J_FILES/plain.wav" 1) R $(pk "$J_FILES/plain.wav" 2) dB"
j_near "$(pk "$J_FILES/plain.wav" 1)" -6.02 0.1 && j_near "$(pk "$J_FILES/plain.wav" 2)" -3.01 0.1 ||
  j_fail "the plain export does not hold the tone's -6 / -3 dB peaks"
j_click 1000 480
j_key space
sleep 2
j_key space
sleep 1
d_mixer_strips
# The master group follows the head (40) and the strip columns (mstrips); its
# "Norm" button lies at 4, 616 in it, left of the peak displays.
master=$((mx + 3 + 40 + mstrips)) mtop=$((my + 23))
handle() { j_box "$1" $((master + 5)) "$mtop" 60 520 "$2"; }
read -r h0x h0y _ _ <<<"$(handle console 224,224,224)"
[ -n "$h0y" ] || j_fail "the master shows no grey 0 dB fader handle"
j_click $((master + 4 + 15)) $((mtop + 616 + 7))
j_settle 0.2 0.7
j_grab normed
read -r _ n0y _ _ <<<"$(handle normed 240,160,40)"
j_note "master handle at $h0y before Norm, the moved handle at '$n0y' after"
[ -n "$n0y" ] && [ "$n0y" -lt "$h0y" ] || j_fail "Norm moved no master fader up"
d_export_arrangement normed
pl=$(pk "$J_FILES/normed.wav" 1) pr=$(pk "$J_FILES/normed.wav" 2)
j_note "normalised peaks: L $pl R $pr dB"
# 0.99 of full scale: -0.087 dB; the left by the same factor.
j_near "$pr" -0.09 0.05 || j_fail "after Norm the right side peaks at $pr dB, not at 0.99 of full scale"
j_near "$pl" -3.10 0.05 || j_fail "after Norm the left side peaks at $pl dB, not raised with the right (linked) to -3.10"
j_click 1000 480
j_key ctrl+z
j_settle 0.2 1
d_export_arrangement undone
j_near "$(pk "$J_FILES/undone.wav" 1)" -6.02 0.1 && j_near "$(pk "$J_FILES/undone.wav" 2)" -3.01 0.1 ||
  j_fail "after Ctrl+Z the export peaks at $(pk "$J_FILES/undone.wav" 1) / $(pk "$J_FILES/undone.wav" 2) dB, not as at first"
j_note "took ${SECONDS} s"
j_pass
