#!/usr/bin/env bash
# The console's own keys. Two sox-made tones, 1 kHz on track 1 and 3 kHz
# on track 2 of a new arrangement, played into the file output (P);
# Window > Mixer. A click on track 1's mute switch mutes the track and
# gives the switch the focus; End then opens the switch's menu (the one a
# right click on it shows: the routing menu), and Escape closes it. Space
# in the console plays the arrangement and Space again stops it: the
# played file holds track 2's 3 kHz and not the muted track 1's 1 kHz.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
j_start
d_two_tone_arrangement
d_file_output
d_mixer_strips
mute1() { echo $((ox + 16)) $((oy + 585)); }
j_click $(mute1)
j_settle 0.1 0.5
j_grab muted
j_key End
j_wait_popup || j_fail "End on the focused mute switch opened no menu (windows: $(j_windows))"
j_settle 0.1 0.4
j_grab end_menu
read -r px py pw ph <<<"$(j_popup_rect)"
j_note "menu at $px,$py ${pw}x$ph"
j_key Escape
j_wait_no_popup || j_fail "Escape left the switch's menu open"
rm -f "$RESTORIX_HOME/played.wav"
# The pointer over the console: Space goes to the focused console.
j_move $((ox + 200)) $((oy + 100))
j_key space
sleep 3
j_grab playing
j_key space
sleep 1
j_grab stopped
d_played keys "Space in the console"
p=$J_GRABS/keys.wav
band() { d_rms_db "$p" 0.3 2 sinc "$1"; }
j_note "played: $(j_duration "$p") s; 3 kHz band $(band 2500-3500) dB, 1 kHz band $(band 800-1250) dB"
d_ge "$(band 2500-3500)" -30 || j_fail "Space played no 3 kHz of track 2 ($(band 2500-3500) dB)"
d_ge "$(d_sub "$(band 2500-3500)" "$(band 800-1250)")" 30 ||
  j_fail "the played file holds the muted track 1's 1 kHz ($(band 800-1250) dB)"
j_note "took ${SECONDS} s"
j_pass
