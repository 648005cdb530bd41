#!/usr/bin/env bash
# The analyser's range from the menu bar: Y opens the spectroscope, its
# right-click menu turns it into a peak meter, and View > Analyzer > Range
# > "-6 dB Max" ends the meter's scale at -6 dB: its last scale text reads
# "-6 dB" where "0 dB" stood, and the meter's settings kept at File > Exit
# hold that maximum. Then "6 dB Max" from the same submenu keeps +6 dB.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/tone.wav
sox -R -n -r 44100 -c 2 -b 16 "$src" synth 20 sine 1000 vol 0.5
ini=$RESTORIX_HOME/restorix.ini

# View > Analyzer > Range: the letter opens the Analyzer submenu on its
# first entry, Range is 13 entries further; its entries go by $1 Downs.
range_item() {
  j_open_menu v
  j_key a
  j_settle 0.1 0.3
  j_key Down Down Down Down Down Down Down Down Down Down Down Down Down Right
  [ "$1" -gt 0 ] && j_key $(printf 'Down %.0s' $(seq "$1"))
  j_grab "range-$1"
  j_key Return
  sleep 0.5
}
# The maximum kept for the peak meter's kind in the settings file.
kept_max() { tr -d '\r' <"$ini" | awk '/^\[/ {s = $0} s == "[Factors_Def_P_Peak]" && /^OsciPeakMax=/ {sub(/.*=/, ""); print}'; }

j_start "$src"
j_move 700 200
d_spectroscope_as_peak_meter
sleep 0.5
j_grab zero
range_item 0
sleep 0.5
j_grab minus6
# The scale's texts run along the plot's foot; the right end changed.
n=$(j_differs zero $((wx + ww * 3 / 4)) $((wy + wh - 40)) $((ww / 4 - 4)) 30 minus6)
[ "$n" -gt 20 ] || j_fail "-6 dB Max left the scale's right end as it was ($n pixels)"
j_exit_through_menu || j_fail "File > Exit did not end the program"
max=$(kept_max)
[ "$max" = "-6" ] || j_fail "\"-6 dB Max\" kept a maximum of '$max' dB"

j_start "$src"
j_wait_window "^Peak meter" || j_fail "the peak meter did not open again: $(j_windows)"
range_item 2
j_exit_through_menu || j_fail "File > Exit did not end the program the second time"
max=$(kept_max)
[ "$max" = "6" ] || j_fail "\"6 dB Max\" kept a maximum of '$max' dB"
j_pass
