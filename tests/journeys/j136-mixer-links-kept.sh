#!/usr/bin/env bash
# Faders grouped in the mixer console stay grouped with the arrangement.
# On a new arrangement of two tones (1 kHz on track 1, 3 kHz on track 2),
# exported once as they are, Window > Mixer: a click on track 1's fader
# handle, a Shift-click on track 2's selects both, and G groups them. The
# console is closed, the arrangement saved, the program ended and started
# again on the file. In the reopened console nothing is selected; track
# 1's handle dragged 112 pixels down (-8 dB) takes track 2's handle with it,
# and the export holds both tones 8 dB lower than the first one (sox).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
vip=$J_FILES/linked.VIP
j_start
d_two_tone_arrangement
d_export_arrangement plain
d_mixer_strips
GREY=224,224,224
AMBER=240,160,40
handle() { j_box "$1" $((mx + $2)) "$my" 60 "$mh" "$3"; }
read -r h1x h1y _ _ <<<"$(handle console 40 $GREY)"
read -r h2x h2y _ _ <<<"$(handle console 100 $GREY)"
[ -n "$h1x" ] && [ -n "$h2x" ] || j_fail "the console shows no two grey 0 dB handles"
j_click $((h1x + 7)) $((h1y + 11))
# The console takes any second left press within the double-click time
# (500 ms), on whichever of its controls, as a double click: the user
# lets that time pass before the Shift-click on the other handle.
sleep 0.4
xdotool keydown Shift_L mousemove $((h2x + 7)) $((h2y + 11)) click 1 keyup Shift_L
sleep 0.4
j_key g
j_grab grouped
d_close_mixer
d_save_exit_reopen "$vip" 'linked'
d_mixer_strips
read -r r1x r1y _ _ <<<"$(handle console 40 $GREY)"
read -r r2x r2y _ _ <<<"$(handle console 100 $GREY)"
[ "$r1y" = "$h1y" ] && [ "$r2y" = "$h2y" ] || j_fail "the reopened console's handles are not at 0 dB ($r1y, $r2y; were $h1y, $h2y)"
j_drag $((r1x + 7)) $((r1y + 11)) $((r1x + 7)) $((r1y + 11 + 112))
sleep 0.5
j_grab dragged
read -r a1x a1y _ _ <<<"$(handle dragged 40 $AMBER)"
read -r a2x a2y _ _ <<<"$(handle dragged 100 $AMBER)"
j_note "dragged handles: track 1 at ${a1y:-none}, track 2 at ${a2y:-none} (0 dB at $h1y)"
[ "${a1y:-}" = "$((h1y + 112))" ] || j_fail "track 1's handle stands at ${a1y:-none}, not $((h1y + 112))"
[ "${a2y:-}" = "$((h2y + 112))" ] || j_fail "track 2's handle did not follow its grouped partner (at ${a2y:-none}, not $((h2y + 112)))"
d_export_arrangement linked
low0=$(d_tone_level plain 800-1250) high0=$(d_tone_level plain 2500-3500)
low1=$(d_tone_level linked 800-1250) high1=$(d_tone_level linked 2500-3500)
j_note "1 kHz $low0 -> $low1 dB, 3 kHz $high0 -> $high1 dB"
d_ge "$low0" -30 && d_ge "$high0" -30 || j_fail "the first export lacks a tone ($low0, $high0 dB)"
j_near "$(d_sub "$low1" "$low0")" -8 0.1 || j_fail "track 1's tone changed by $(d_sub "$low1" "$low0") dB, not -8"
j_near "$(d_sub "$high1" "$high0")" -8 0.1 || j_fail "track 2's tone changed by $(d_sub "$high1" "$high0") dB, not -8 with its grouped fader"
j_note "took ${SECONDS} s"
j_pass
