#!/usr/bin/env bash
# melodrom as restorix starts it for an edit: a sox-made WAV with
# "/REGION:88200,176400 /ZOOM:0,441000" on its command line comes up in
# melodrom's own main window with seconds 2 to 6 marked; Process >
# Normalize... from its menu bar (Return takes the dialog's full scale) and
# Ctrl+S write the range, and only the range, at full scale into the file
# (sox). Window > Mixer on its arrangement opens the console. File > Exit
# writes melodrom's settings into a folder of its own: restorix's ini is
# left as it was.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
wav=$J_FILES/take.wav
sox -n -r 44100 -c 2 -b 16 "$wav" synth 10 sine 440 vol 0.25
original=$(j_md5 "$wav")
restorix_ini=$(j_md5 "$RESTORIX_HOME/restorix.ini")
d_start_melodrom "$wav" /REGION:88200,176400 /ZOOM:0,441000
# The whole file spans the lane; the marked range (0.2 to 0.6 of it) is
# drawn in the range's colour where the waveform is elsewhere.
lane_x() { awk -v f="$1" -v x="$D_LANE_X" -v w="$D_LANE_W" 'BEGIN {printf "%d", x + f * w}'; }
j_wait_pixels opened "$(lane_x 0.02)" 128 "$(($(lane_x 0.15) - $(lane_x 0.02)))" 230 "$J_WAVE_RGB" 2000 ||
  j_fail "melodrom shows no waveform of the file"
range_rgb="126,127,0"
inside=$(j_count opened "$(lane_x 0.25)" 128 "$(($(lane_x 0.55) - $(lane_x 0.25)))" 230 "$range_rgb")
wave_inside=$(j_count opened "$(lane_x 0.25)" 128 "$(($(lane_x 0.55) - $(lane_x 0.25)))" 230 "$J_WAVE_RGB")
after=$(j_count opened "$(lane_x 0.65)" 128 "$(($(lane_x 0.95) - $(lane_x 0.65)))" 230 "$range_rgb")
j_note "range colour inside $inside, waveform inside $wave_inside, range colour after $after"
[ "$inside" -gt 2000 ] && [ "$wave_inside" -eq 0 ] && [ "$after" -eq 0 ] ||
  j_fail "the range asked for is not what melodrom shows marked"

d_menu p n
d_dialog '^Normalization'
j_key Return
j_wait_no_window '^Normalization' || j_fail "Return did not close the normalise dialog"
j_settle 0.1 0.5
j_move 400 300
j_key ctrl+s
j_wait_md5_change "$wav" "$original" || j_fail "Ctrl+S in melodrom did not write the file"
j_wait_file "$wav" || j_fail "the saved file never settled"
j_grab saved
peak=$(d_peak_db "$wav" 2.5 5.5)
j_near "$peak" 0 0.1 || j_fail "the range peaks at $peak dBFS, not at full scale"
before=$(d_peak_db "$wav" 0 1.8)
j_near "$before" -12.04 0.05 || j_fail "before the range the peak moved to $before dBFS"
behind=$(d_peak_db "$wav" 6.2 10)
j_near "$behind" -12.04 0.05 || j_fail "after the range the peak moved to $behind dBFS"
[ "$(j_frames "$wav")" = 441000 ] || j_fail "the saved file has $(j_frames "$wav") frames"

# The arrangement melodrom starts with, its console.
j_click 400 440
d_open_mixer
j_grab mixer
[ "$mw" -gt 300 ] && [ "$mh" -gt 200 ] || j_fail "the mixer is $mw x $mh"
j_key Escape
# File > Exit: the settings of the run go to melodrom's own ini.
j_click 37 38
j_key Up Return
for _ in $(seq $((J_WAIT * 5))); do kill -0 "$M_PID" 2>/dev/null || break; sleep 0.2; done
! kill -0 "$M_PID" 2>/dev/null || j_fail "File > Exit did not end melodrom"
M_PID=
grep -q '^\[Paths\]' "$RESTORIX_HOME/melodrom/melodrom.ini" || j_fail "melodrom kept no settings in its own ini"
[ "$(j_md5 "$RESTORIX_HOME/restorix.ini")" = "$restorix_ini" ] || j_fail "melodrom wrote into restorix's ini"
j_note "took ${SECONDS} s"
j_pass
