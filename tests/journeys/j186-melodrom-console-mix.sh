#!/usr/bin/env bash
# melodrom's console drives the mix as restorix's does. In melodrom, a new
# arrangement gets the two sox-made tones (1 kHz on track 1, 3 kHz on track
# 2) and is exported with K as it is. In Window > Mixer, by mouse only:
# track 1's fader handle dragged 112 pixels down (-8 dB), its pan knob
# turned left of its centre (the right side 8 dB down more) and track 2's
# mute switch: the export holds the 1 kHz tone 8 dB down on the left, 16
# on the right, and no 3 kHz tone. Mute off and track 2's solo on: no
# 1 kHz tone, the 3 kHz one as at first. Solo off, the arrangement saved,
# melodrom ended and started again on the file: its export still holds the
# 1 kHz tone as the fader and the pan left it and the 3 kHz tone as at
# first.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
vip=$J_FILES/console.VIP
d_start_melodrom
j_move 500 250
d_new_arrangement
j_move 500 250
d_import "$J_FILES/low.wav"
d_range_on_second_track
d_import "$J_FILES/high.wav"
low() { d_tone_level "$1" 800-1250; }
side() { d_rms_db "$J_FILES/$1.wav" 3 9 remix "$2" sinc 800-1250; }
high() { d_tone_level "$1" 2500-3500; }
d_export_arrangement plain
d_ge "$(low plain)" -30 && d_ge "$(high plain)" -30 || j_fail "the first export lacks a tone ($(low plain), $(high plain) dB)"
d_mixer_strips
GREY=224,224,224 AMBER=240,160,40 RED=230,60,60 GREEN=60,200,80
handle() { j_box "$1" $((mx + 40)) "$my" 60 "$mh" "$2"; }
read -r h1x h1y _ _ <<<"$(handle console $GREY)"
[ -n "$h1x" ] || j_fail "melodrom's console shows no grey 0 dB handle on track 1"
j_drag $((h1x + 8)) $((h1y + 12)) $((h1x + 8)) $((h1y + 12 + 112))
j_settle 0.1 0.5
# The pan knob heads the strip; dragged left of its centre it points left.
j_drag $((ox + 30)) $((oy + 14)) $((ox + 30 - 50)) $((oy + 14))
j_settle 0.1 0.5
# The mute and solo switches of a strip stand side by side below its
# Phase button; the second strip 60 pixels on.
mute2() { j_click $((ox + 60 + 16)) $((oy + 585)); sleep 0.5; }
solo2() { j_click $((ox + 60 + 45)) $((oy + 585)); sleep 0.5; }
mute2
j_grab muted
read -r _ a1y _ _ <<<"$(handle muted $AMBER)"
[ "$a1y" = "$((h1y + 112))" ] || j_fail "track 1's dragged handle stands at '$a1y', not $((h1y + 112))"
switches2() { echo $((ox + 60)) $((oy + 578)) 60 14; }
[ "$(j_count muted $(switches2) $RED)" -gt 100 ] || j_fail "track 2's mute switch did not light"
d_export_arrangement muted
mute2
solo2
j_grab soloed
[ "$(j_count soloed $(switches2) $GREEN)" -gt 100 ] && [ "$(j_count soloed $(switches2) $RED)" -eq 0 ] ||
  j_fail "track 2's solo did not light, or its mute stayed lit"
d_export_arrangement soloed
solo2
j_grab unsoloed
[ "$(j_count unsoloed $(switches2) $GREEN)" -eq 0 ] || j_fail "track 2's solo did not go dark again"
d_close_mixer
# Saved and ended through melodrom's own menus, started again on the file.
j_move 500 250
j_key ctrl+s
j_wait_window '^Save' || j_fail "Ctrl+S asked for no file name (windows: $(j_windows))"
j_file_dialog '^Save' "$vip" || j_fail "the save dialog stayed"
j_wait_file "$vip" || j_fail "Ctrl+S wrote no $vip"
sleep 1
read -r wx wy _ _ < <(j_window_rect '^melodrom')
j_click $((wx + 37)) $((wy + 38))
j_key Up Return
for _ in $(seq $((J_WAIT * 5))); do kill -0 "$M_PID" 2>/dev/null || break; sleep 0.2; done
! kill -0 "$M_PID" 2>/dev/null || j_fail "File > Exit did not end melodrom"
M_PID=
d_start_melodrom "$vip"
j_wait_window '^melodrom - console' || j_fail "the saved arrangement did not open in melodrom (windows: $(j_windows))"
j_settle 0.3 2
d_export_arrangement reopened
for f in plain muted soloed reopened; do j_note "$f: 1 kHz $(low $f) dB, 3 kHz $(high $f) dB"; done
for f in plain muted reopened; do j_note "$f: 1 kHz left $(side $f 1) dB, right $(side $f 2) dB"; done
j_near "$(d_sub "$(side muted 1)" "$(side plain 1)")" -8 0.1 ||
  j_fail "track 1's fader lowered the 1 kHz tone's left side by $(d_sub "$(side plain 1)" "$(side muted 1)") dB, not 8"
j_near "$(d_sub "$(side muted 2)" "$(side plain 2)")" -15.96 0.25 ||
  j_fail "track 1's fader and pan lowered the 1 kHz tone's right side by $(d_sub "$(side plain 2)" "$(side muted 2)") dB, not 16"
d_ge "$(d_sub "$(high plain)" "$(high muted)")" 50 || j_fail "track 2's mute left its 3 kHz tone at $(high muted) dB"
d_ge "$(d_sub "$(low plain)" "$(low soloed)")" 50 || j_fail "track 2's solo left track 1's 1 kHz tone at $(low soloed) dB"
j_near "$(d_sub "$(high soloed)" "$(high plain)")" 0 0.1 || j_fail "soloed, track 2's 3 kHz tone changed to $(high soloed) dB"
j_near "$(d_sub "$(side reopened 1)" "$(side muted 1)")" 0 0.1 && j_near "$(d_sub "$(side reopened 2)" "$(side muted 2)")" 0 0.1 ||
  j_fail "reopened, the 1 kHz tone's sides are $(side reopened 1) / $(side reopened 2) dB, not $(side muted 1) / $(side muted 2) (the fader or pan was lost)"
j_near "$(d_sub "$(high reopened)" "$(high plain)")" 0 0.1 ||
  j_fail "reopened, the 3 kHz tone is $(d_sub "$(high reopened)" "$(high plain)") dB from the first (a switch stayed on)"
j_note "took ${SECONDS} s"
j_pass
