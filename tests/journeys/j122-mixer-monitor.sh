#!/usr/bin/env bash
# Hearing one armed track's input while recording. The file input plays
# "record-input.wav" of the settings folder: 440 Hz on its left channel,
# 880 Hz on its right. A new arrangement; in the mixer console, by mouse
# and the menus' keys: tracks 1 and 2 armed with their Rec buttons, both
# given the file input through the input button's menu, track 1 its left
# channel and track 2 its right, and track 2's Mon button (monitoring)
# switched on: it lights, track 1's stays dark. The file output chosen
# (P), Record > "Playback while recording", Record > "Record now"; stopped
# by "Record now" again after some seconds. The
# played file holds 880 Hz, track 2's input, and nothing of track 1's
# 440 Hz (sox, band-passed at each: 30 dB apart at least). Then, in Live
# Input mode, the space bar plays track 2's stereo input and records nothing.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
sox -R -n -r 44100 -c 2 -b 16 "$RESTORIX_HOME/record-input.wav" synth 30 sine 440 sine 880 vol 0.5
takes=$J_FILES/takes
mkdir -p "$takes"
j_ini_set "$RESTORIX_HOME/restorix.ini" Paths RecordDirectory "$takes/"
j_start
d_new_arrangement
d_file_output
d_mixer_strips
# Strip n's controls: Rec at 38,488, In at 38,504, Mon at 38,301.
rec() { echo $((ox + 60 * ($1 - 1) + 49)) $((oy + 495)); }
inb() { echo $((ox + 60 * ($1 - 1) + 49)) $((oy + 511)); }
mon() { echo $((ox + 60 * ($1 - 1) + 49)) $((oy + 308)); }
j_click $(rec 1)
j_click $(rec 2)
j_grab armed
# The input button's menu (right click): the inputs first ("1. Null
# input", "2. File input", no sound card here), the last items Stereo,
# Mono, Left, Right. Each track gets the file input, track 1 its left
# channel, track 2 its right.
in_menu() {
  j_click $(inb "$1") 3
  j_wait_popup || j_fail "track $1's input button opened no menu"
  j_grab "inmenu$1"
  j_key "${@:2}"
  j_wait_no_popup || j_fail "track $1's input menu stayed open"
}
in_menu 1 Down Down Return
in_menu 1 Up Up Return
in_menu 2 Down Down Return
in_menu 2 Up Return
j_grab before_mon
j_click $(mon 2)
j_settle 0.1 0.5
j_grab monitored
[ "$(j_differs armed $((ox + 60 + 38)) $((oy + 301)) 22 14 monitored)" -gt 10 ] || j_fail "track 2's Mon button did not light"
[ "$(j_differs armed $((ox + 38)) $((oy + 301)) 22 14 monitored)" -le 10 ] || j_fail "track 1's Mon button lit"
# Record > "Playback while recording" (the seventeenth item), then Record >
# "Record now".
j_click 400 88
j_open_menu c
for i in $(seq 16); do xdotool key Down; sleep 0.1; done
j_settle 0.1 0.3
j_grab along_item
j_key Return
j_open_menu c
j_key n
sleep 5
j_grab recording
# Record > "Record now" again stops it.
j_open_menu c
j_key n
sleep 2
j_grab stopped
j_note "windows: $(j_windows)"
d_played monitor "the recording"
p=$J_GRABS/monitor.wav
band() { d_rms_db "$p" 0.5 3 sinc "$1"; }
j_note "played: $(j_duration "$p") s; 880 Hz band $(band 800-960) dB, 440 Hz band $(band 400-480) dB"
d_ge "$(band 800-960)" -30 || j_fail "the played output lacks track 2's input, 880 Hz ($(band 800-960) dB)"
d_ge "$(d_sub "$(band 800-960)" "$(band 400-480)")" 30 ||
  j_fail "the played output holds track 1's input, 440 Hz ($(band 400-480) dB), though track 1 does not monitor"
# Live input: the input heard while nothing records. The file input now
# plays 660 Hz on its right channel (the take recorded above holds 880
# Hz). Track 1 disarmed, track 2 given the whole stereo input (its input
# menu's Stereo, fourth from the end), Record > "Live Input mode" (the item
# above "Playback while recording"); the space bar plays: track 2, the
# right half of the pair, sounds its side of the input through its Mon
# switch: the played right side holds the input's 660 Hz.
# The space bar again stops; no take is added.
sox -R -n -r 44100 -c 2 -b 16 "$RESTORIX_HOME/record-input.wav" synth 30 sine 440 sine 660 vol 0.5
j_click $(rec 1)
in_menu 2 Up Up Up Up Return
j_click 400 88
j_open_menu c
for i in $(seq 15); do xdotool key Down; sleep 0.1; done
j_settle 0.1 0.3
j_grab live_item
j_key Return
rm -f "$RESTORIX_HOME/played.wav"
takes_before=$(ls "$takes" | wc -l)
j_click 1000 480
j_key space
sleep 4
j_grab live
j_key space
sleep 2
j_grab live_stopped
d_played live "the live input"
l=$J_GRABS/live.wav
right() { d_rms_db "$l" 0.5 2.5 remix 2 sinc "$1"; }
j_note "live: $(j_duration "$l") s; right side: 660 Hz $(right 600-720) dB, 880 Hz $(right 800-960) dB"
d_ge "$(right 600-720)" -30 || j_fail "in live input the right side lacks the input's 660 Hz ($(right 600-720) dB)"
[ "$(ls "$takes" | wc -l)" = "$takes_before" ] || j_fail "live input recorded a take: $(ls "$takes")"
j_note "took ${SECONDS} s"
j_pass
