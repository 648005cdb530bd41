#!/usr/bin/env bash
# The console's tail column, drawn without pictures, shows which of its
# switches are on. Window > Mixer on the arrangement a start makes: of
# the input dB buttons " 0 dB" is lit (a teal face, pressed in) and "-6 dB"
# is not, "Mute FX" is out. A click on "Mute FX" lights it, a click on
# "-6 dB" moves the light there from " 0 dB", a second click on "Mute FX"
# puts it out again. Every button looked the same on and off.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_start
d_mixer_strips
tail_x=$((ox + mstrips + 200))
LIT=40,112,116
# The inside of the tail's button in row `$1`, and the click on it.
face() { echo $((tail_x + 6)) $((oy + 4 + $1 * 16 + 2)) 83 10; }
press() { j_click $((tail_x + 34)) $((oy + 4 + $1 * 16 + 7)); }
MUTE_FX=29 DB0=31 DB6=32
# lit GRAB ROW: the teal pixels of the row's face in the grab.
lit() { d_near "$1" $(face "$2") "$LIT"; }
expect() {
  local grab=$1 what=$2 mute=$3 db0=$4 db6=$5 m z s
  m=$(lit "$grab" $MUTE_FX) z=$(lit "$grab" $DB0) s=$(lit "$grab" $DB6)
  j_note "$what: Mute FX $m, 0 dB $z, -6 dB $s lit pixels"
  check() { if [ "$2" = on ]; then [ "$1" -gt 400 ]; else [ "$1" -lt 20 ]; fi; }
  check "$m" "$mute" || j_fail "$what: Mute FX is not drawn $mute ($m lit pixels)"
  check "$z" "$db0" || j_fail "$what: 0 dB is not drawn $db0 ($z lit pixels)"
  check "$s" "$db6" || j_fail "$what: -6 dB is not drawn $db6 ($s lit pixels)"
}
expect console "as opened" off on off
press $MUTE_FX
j_settle 0.1 0.5
j_grab muted
expect muted "Mute FX clicked" on on off
press $DB6
j_settle 0.1 0.5
j_grab minus6
expect minus6 "-6 dB clicked" on off on
press $MUTE_FX
j_settle 0.1 0.5
j_grab unmuted
expect unmuted "Mute FX clicked again" off off on
j_note "took ${SECONDS} s"
j_pass
