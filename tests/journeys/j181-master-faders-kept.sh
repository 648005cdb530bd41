#!/usr/bin/env bash
# The master faders are kept with the arrangement. Two sox-made tones on a
# new arrangement, exported as they are; in the console (Window > Mixer)
# the left master fader dragged 112 pixels down (-8 dB; linked, the right
# one follows): the export is 8 dB lower. The arrangement saved, the
# program ended and started again on the file: its export is still 8 dB
# lower than the first, and the console shows both master handles where
# they were left, not back at 0 dB.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
vip=$J_FILES/kept.VIP
j_start
d_two_tone_arrangement
d_export_arrangement plain
d_mixer_strips
# The master group follows the head (40) and the strip columns (mstrips); a
# fader's handle is as grey as its value box at 0 dB, orange when moved.
master=$((mx + 40 + mstrips))
handle() { j_box "$1" $((master + $2)) "$my" 30 500 "$3"; }
read -r h1x h1y _ _ <<<"$(handle console 5 224,224,224)"
[ -n "$h1x" ] || j_fail "the master group shows no grey 0 dB fader handle"
j_drag $((h1x + 8)) $((h1y + 12)) $((h1x + 8)) $((h1y + 12 + 112))
j_settle 0.1 0.5
j_grab dragged
read -r _ d1y _ _ <<<"$(handle dragged 5 240,160,40)"
read -r _ d2y _ _ <<<"$(handle dragged 36 240,160,40)"
[ -n "$d1y" ] && [ -n "$d2y" ] || j_fail "the dragged master handles are not orange"
j_note "handles dragged to $d1y and $d2y"
d_export_arrangement lowered
d_close_mixer
d_save_exit_reopen "$vip" 'kept'
d_export_arrangement reopened
d_open_mixer
j_grab reopened
master=$((mx + 40 + mstrips))
read -r _ r1y _ _ <<<"$(handle reopened 5 240,160,40)"
read -r _ r2y _ _ <<<"$(handle reopened 36 240,160,40)"
j_note "reopened handles at '$r1y' and '$r2y'"
for f in plain lowered reopened; do j_note "$f: $(d_tone_level $f 800-1250) dB"; done
d_ge "$(d_tone_level plain 800-1250)" -30 || j_fail "the first export lacks the tone"
j_near "$(d_sub "$(d_tone_level lowered 800-1250)" "$(d_tone_level plain 800-1250)")" -8 0.1 ||
  j_fail "the master faders did not lower the export by 8 dB"
j_near "$(d_sub "$(d_tone_level reopened 800-1250)" "$(d_tone_level plain 800-1250)")" -8 0.1 ||
  j_fail "reopened, the arrangement's export is $(d_sub "$(d_tone_level reopened 800-1250)" "$(d_tone_level plain 800-1250)") dB from the first, not -8 (the master faders were lost)"
# A handle is placed from its value when the console is built, from the
# pointer while dragged: a pixel apart at most.
[ -n "$r1y" ] && [ -n "$r2y" ] && j_near "$r1y" "$d1y" 1 && j_near "$r2y" "$d2y" 1 ||
  j_fail "reopened, the master handles stand at '$r1y' '$r2y', not where they were left ($d1y $d2y)"
j_note "took ${SECONDS} s"
j_pass
