#!/usr/bin/env bash
# A sox-made 1 kHz tone at -6 dBFS in bursts of a second with a second of
# silence after each, imported onto track 2 of a new arrangement (as j96
# does). With the mixer console never opened, Space plays it: track 2's
# header meters, under its switches, light up to the tone's level and fall
# in its silences (grabs of their rectangle differ), where before the play
# they showed nothing. Then Window > Surround > "Surround mode" and
# "Surround Editor": the editor's surround-reverb Edit switches the second
# track's reverb on and opens it in the effect rack; after OK and the
# rack's close the export carries the reverb's tail into the silences,
# where the export before was silent.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_bursts_on_second_track
dry=$J_FILES/dry.wav
j_click 500 480
d_export "$dry"
# Track 2's two header meters, 48 segments each, under its switches.
meters() { echo 8 404 100 12; }
GREEN=0,255,0
# A click at the lane's start puts the cursor there (the export left it at
# the end); Space plays from it.
j_click 129 480
j_grab before
lit_before=$(j_box before $(meters) $GREEN)
j_key space
for k in 1 2 3 4 5 6 7 8; do sleep 0.3; j_grab "playing$k"; done
j_key space
widest=0 moved=0
for k in 1 2 3 4 5 6 7 8; do
  read -r _ _ w _ <<<"$(j_box "playing$k" $(meters) $GREEN)"
  [ "${w:-0}" -gt "$widest" ] && widest=${w:-0}
  [ "$k" -gt 1 ] && [ "$(j_differs "playing$((k - 1))" $(meters) "playing$k")" -gt 0 ] && moved=$((moved + 1))
done
j_note "before play: '${lit_before}'; widest green bar while playing ${widest} px, $moved of 7 grabs moved"
read -r _ _ wb _ <<<"${lit_before:-0 0 0 0}"
[ "${wb:-0}" -le 2 ] || j_fail "before any play track 2's header meters already showed a level"
[ "$widest" -ge 30 ] || j_fail "while the arrangement played track 2's header meters showed no level (console closed)"
[ "$moved" -ge 1 ] || j_fail "while the arrangement played track 2's header meters stood still"
sleep 1
d_window_surround_item 345
j_note "surround mode chosen (windows: $(j_windows))"
d_window_surround_item 325
PANNER='^Surround Editor'
j_wait_window "$PANNER" || j_fail "Window > Surround > Surround Editor opened no editor (windows: $(j_windows))"
sleep 1
read -r px py pw ph <<<"$(j_window_rect "$PANNER")"
j_note "panner at $px $py $pw $ph"
j_grab panner
# Surround reverb: "Edit" switches it on and opens it in the rack.
j_click $((px + 550)) $((py + 353))
j_wait_window '^Effect rack' || j_fail "Edit opened no rack for the surround reverb (windows: $(j_windows))"
sleep 1
j_grab edited
read -r rx ry _ _ <<<"$(j_window_rect '^Effect rack')"
j_note "rack at $rx $ry"
j_click $((px + 433)) $((py + 387))
j_wait_no_window "$PANNER" || j_fail "OK left the panner open"
# The rack's close button, at its bottom right.
j_click $((rx + 613)) $((ry + 154))
j_wait_no_window '^Effect rack' || j_fail "the rack's close button left it open"
d_tail_after_burst "$dry" "after the editor's Edit"
j_note "took ${SECONDS} s"
j_pass
