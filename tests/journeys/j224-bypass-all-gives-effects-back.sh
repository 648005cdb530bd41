#!/usr/bin/env bash
# Bypass-all of the effect section takes every effect out and, clicked
# again, gives each back as it was. A sox-made stereo tone with hiss is
# imported into a new arrangement and exported with K as it is; the
# Cleaning step in the caption shows the effect section, whose stereo
# enhancer strip's on/off button switches the enhancer on the master (its
# lamp glows amber): the export differs from the plain one. A click on
# "Bypass FX" (it shows pressed) takes the enhancer out: the export is the
# plain one. A second click (no longer pressed) gives the enhancer back:
# the export is the widened one again, though the button tells its press
# and release as well as the click.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home

# The effect section's top is at y 834: the stereo enhancer's lamp and the
# bypass-all button at their skin rectangles below it.
ONOFF="468 840 18 14"
BYPASS="6 888 96 16"

src=$J_FILES/hiss.wav
sox -R -n -r 44100 -c 2 -b 16 "$src" synth 4 sine 440 whitenoise vol 0.2
j_start
d_new_arrangement
j_move 500 250
d_import "$src"
j_click 500 480
plain=$J_FILES/plain.wav
d_export "$plain"
j_click 1000 14  # the Cleaning step
j_move 700 200
sleep 0.5
j_grab section

# How much warmer than blue the on/off lamp is (lit it glows amber).
lamp_warmth() {
  read -r lx ly lw lh <<<"$ONOFF"
  convert "$J_GRABS/$1.png" -crop "$((lw - 4))x$((lh - 4))+$((lx + 2))+$((ly + 2))" +repage \
    -format "%[fx:int(255*(mean.r-mean.b))]" info:
}
[ "$(lamp_warmth section)" -lt 0 ] || j_fail "the stereo enhancer is on before it was switched on"
read -r lx ly lw lh <<<"$ONOFF"
j_click $((lx + lw / 2)) $((ly + lh / 2))
j_move 700 200
sleep 0.5
j_grab effect-on
[ "$(lamp_warmth effect-on)" -gt 20 ] || j_fail "the stereo enhancer's on/off button did not light its lamp"

# The RMS of an export's difference from the plain one.
off_plain() {
  j_click 500 480
  d_export "$J_FILES/$1.wav"
  j_diff_rms "$J_FILES/$1.wav" "$plain"
}
widened=$(off_plain widened)
j_note "widened: $widened off the plain export"
j_near "$widened" 0 0.005 && j_fail "the export with the stereo enhancer on is the plain one ($widened)"

read -r bx by bw bh <<<"$BYPASS"
bypass_click() {
  j_click $((bx + bw / 2)) $((by + bh / 2))
  j_move 700 200
  sleep 0.5
  j_grab "$1"
}
bypass_click bypassed
d=$(j_differs effect-on $BYPASS bypassed)
[ "$d" -gt 20 ] || j_fail "Bypass FX does not show pressed after its click ($d pixels changed)"
bypassed=$(off_plain bypassed)
j_note "bypassed: $bypassed off the plain export"
j_near "$bypassed" 0 0.0001 || j_fail "with Bypass FX pressed the export is not the plain one ($bypassed off it)"

bypass_click given-back
d=$(j_differs effect-on $BYPASS given-back)
[ "$d" -lt 10 ] || j_fail "Bypass FX still shows pressed after its second click ($d pixels differ)"
back=$(off_plain given-back)
j_note "given back: $back off the plain export, $(j_diff_rms "$J_FILES/given-back.wav" "$J_FILES/widened.wav") off the widened export"
j_near "$(j_diff_rms "$J_FILES/given-back.wav" "$J_FILES/widened.wav")" 0 0.0001 ||
  j_fail "after the second click on Bypass FX the export is not the widened one ($back off the plain export)"
j_pass
