#!/usr/bin/env bash
# The master of the console plays on the program's play device, and its
# output button chooses it. A sox-made stereo 1 kHz tone (-6 dB left,
# -3 dB right) in a new arrangement; the program plays on its first
# device, the null output. In Window > Mixer the master's output button
# (below "set filename") reads "1:Null output"; clicked, its "Master"
# popup lists "Inactive" (greyed) and the output devices; "3.  File
# output" clicked, the button reads "3:File output". Space plays for three
# seconds and stops: the file output's played.wav holds the tone at the
# source's level on both sides. The play parameters (P) show the file
# output chosen.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_start
# The play parameters before: the first device in their device list.
j_move 700 200
j_key p
j_wait_window '^Play parameters' || j_fail "P opened no play parameters"
j_settle 0.1 0.5
j_grab parameters_before
read -r dx dy _ _ <<<"$(j_window_rect '^Play parameters')"
j_click $((dx + 321)) $((dy + 361))  # OK
j_wait_no_window '^Play parameters' || j_fail "OK did not close the play parameters"
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 10 sine 1000 sine 1000 remix 1v0.5 2v0.7071
d_arrangement_of "$src"
d_mixer_strips
# The master group follows the head (40) and the strip columns (mstrips); its
# module column starts 120 pixels into it, the output button 500 down.
master=$((mx + 3 + 40 + mstrips)) mtop=$((my + 23))
label() { echo $((master + 126)) $((mtop + 502)) 68 10; }
j_click $((master + 160)) $((mtop + 507))
j_wait_popup || j_fail "the master's output button opened no popup (windows: $(j_windows))"
j_settle 0.1 0.3
read -r px py pw ph <<<"$(j_popup_rect)"
j_note "popup at $px $py $pw $ph"
j_grab popup
# Its rows: "Inactive", the separator, "1.  Null output", "3.  File output".
[ "$ph" -ge 50 ] || j_fail "the popup is $ph pixels high: no device list under its own items"
j_click $((px + 60)) $((py + 49))
j_wait_no_popup || j_fail "the popup stayed open"
j_settle 0.1 0.5
j_grab chosen
changed=$(j_differs console $(label) chosen)
j_note "the button's text changed in $changed pixels"
[ "$changed" -gt 20 ] || j_fail "the output button still names the first device"
[ -e "$RESTORIX_HOME/played.wav" ] && j_fail "the file output was written before anything played"
d_play_for 3
d_played played "play after choosing the file output for the master"
len=$(soxi -D "$J_GRABS/played.wav" 2>/dev/null)
j_note "played: $(soxi "$J_GRABS/played.wav" 2>&1 | grep -E 'Channels|Sample Rate|Duration' | tr -s ' ' | tr '\n' ' ')"
d_ge "$len" 2 || j_fail "the file output holds $len s, not the three seconds played"
for side in 1 2; do
  want=$(d_rms_db "$src" 0.5 1.5 remix $side) got=$(d_rms_db "$J_GRABS/played.wav" 0.5 1.5 remix $side)
  j_note "side $side: source $want dB, played $got dB"
  j_near "$got" "$want" 0.2 || j_fail "the played side $side is at $got dB, the source at $want dB"
done
j_near "$(d_freq "$J_GRABS/played.wav" 0.5 1.5)" 1000 5 || j_fail "the played file holds no 1 kHz tone"
# The play parameters show the device the master chose.
j_move 700 200
j_key p
j_wait_window '^Play parameters' || j_fail "P opened no play parameters"
j_settle 0.1 0.5
read -r ex ey _ _ <<<"$(j_window_rect '^Play parameters')"
j_grab parameters_after
[ "$ex $ey" = "$dx $dy" ] || j_fail "the play parameters opened elsewhere ($ex $ey, before $dx $dy)"
# The device list's text (left of its arrow) names the device now chosen.
d=$(j_differs parameters_before $((dx + 4)) $((dy + 64)) 190 14 parameters_after)
j_note "the device list's text changed in $d pixels"
[ "$d" -gt 20 ] || j_fail "the play parameters still name the first device"
j_note "took ${SECONDS} s"
j_pass
