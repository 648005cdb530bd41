#!/usr/bin/env bash
# Process > Edit in melodrom on the selected object of an arrangement (a
# sox-made 1 kHz tone at -12 dBFS, imported and shown whole with A):
# restorix starts the real melodrom on the object's source file, which
# comes up in melodrom's window. There N normalises it to full scale,
# Ctrl+S saves it and File > Exit ends melodrom; restorix takes the source
# back: its object is drawn four times as high, and the arrangement's
# export (sox) is 12 dB louder than before.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_melodrom_settings_without_tools
tone=$J_FILES/tone.wav
sox -R -n -r 44100 -b 16 -c 1 "$tone" synth 6 sine 1000 vol 0.25
j_start
d_arrangement_of "$tone"
# The object selected by a click on it.
j_click 300 250
j_settle 0.1 0.5
j_grab selected
# The object's pixels in the first lane (blue as drawn, red selected).
object_pixels() {
  echo $(($(j_count "$1" 130 130 770 230 "$J_WAVE_RGB") + $(j_count "$1" 130 130 770 230 255,0,0)))
}
before=$(object_pixels selected)
plain=$J_FILES/plain.wav
d_export "$plain"
level_plain=$(d_rms_db "$plain" 1 5)
j_note "plain export: $level_plain dB, object pixels $before"
d_ge "$level_plain" -30 || j_fail "the export holds no tone ($level_plain dB)"

d_menu p m
d_wait_melodrom_started
# melodrom's window lies over restorix's; a click on its project window's
# caption and the keys go there.
j_wait_pixels handed 10 130 700 230 "$J_WAVE_RGB" 2000 || j_fail "melodrom shows no waveform of the source"
j_click 400 92
j_move 400 250
j_normalise
j_key ctrl+s
d_settle_melodrom 0.2 1
j_grab melodrom-saved
# File > Exit of melodrom's menu bar.
j_click 37 38
j_key Up Return
for _ in $(seq $((J_WAIT * 5))); do kill -0 "$M_PID" 2>/dev/null || break; sleep 0.2; done
! kill -0 "$M_PID" 2>/dev/null || j_fail "File > Exit did not end melodrom"
M_PID=
d_as_restorix
sleep 1
j_grab back
after=$(object_pixels back)
j_note "object pixels after melodrom $after"
[ "$after" -gt $((before * 2)) ] || j_fail "restorix still draws the object as before ($after pixels, $before before)"
d_export_over_plain edited 12.04 "the source melodrom saved did not come back into the arrangement"
j_note "took ${SECONDS} s"
j_pass
