#!/usr/bin/env bash
# An arrangement whose stored track EQ gain is damaged plays as the
# console's knob at its top would have it. On a new arrangement of two
# quiet tones (1 kHz on track 1, 3 kHz on track 2, -26 dBFS), exported once
# as they are, Window > Mixer: track 1's low EQ gain knob (a shelf at
# 100 Hz) is turned by the mouse to its top (+20 dB), and the mix exported
# again. The arrangement is saved and the program ended; the low band's gain
# in track 1's stored EQ ("teq1") is then overwritten with 400 dB. Started
# again on the file, the export is the one of the knob at its top: the same
# 1 kHz and 3 kHz levels, its peak well below full scale; the reopened
# console shows the knob where the user left it. A 400 dB shelf put 10^19
# into the mix: clipped square waves whose harmonics buried the 3 kHz tone.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
sox -n -r 44100 -c 1 -b 16 "$J_FILES/low.wav" synth 10 sine 1000 vol 0.05
sox -n -r 44100 -c 1 -b 16 "$J_FILES/high.wav" synth 10 sine 3000 vol 0.05
vip=$J_FILES/damaged.VIP
j_start
d_two_tone_arrangement
d_export_arrangement plain
d_mixer_strips
# The low gain knob stands under the mid-low one, left of the fader.
knob() { echo "$ox" $((oy + 210)) 24 36; }
# A knob follows the pointer's angle round its centre; led round past its
# end (down and to the right) it stands at its top.
d_knob_drag $((ox + 10)) $((oy + 220)) "0 -20" "10 -25" "20 -20" "40 -40" "80 -20" "80 40" "60 80" "40 100"
j_grab turned
[ "$(j_differs console $(knob) turned)" -gt 10 ] || j_fail "track 1's low EQ knob did not turn"
d_export_arrangement top
d_close_mixer
d_save_exit "$vip"
python3 - "$vip" <<'PY' || j_fail "the saved arrangement keeps no track EQ band to damage"
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
# The first "teq1" is the low band of track 1 (the master's follow the tracks).
at = data.find(b"teq1")
if at < 0 or struct.unpack_from("<I", data, at + 4)[0] < 16:
    sys.exit(1)
gain = struct.unpack_from("<f", data, at + 8)[0]
print(f"stored low band gain {gain:.2f} dB, made 400 dB")
struct.pack_into("<f", data, at + 8, 400.0)
open(path, "wb").write(data)
PY
j_start "$vip"
j_wait_window 'damaged' || j_fail "the damaged arrangement did not open (windows: $(j_windows))"
j_settle 0.3 2
d_export_arrangement damaged
peak=$(d_peak_db "$J_FILES/damaged.wav" 0 10)
low0=$(d_tone_level plain 800-1250) high0=$(d_tone_level plain 2500-3500)
lowt=$(d_tone_level top 800-1250) hight=$(d_tone_level top 2500-3500)
low1=$(d_tone_level damaged 800-1250) high1=$(d_tone_level damaged 2500-3500)
j_note "1 kHz $low0, at the top $lowt, damaged $low1 dB; 3 kHz $high0, $hight, $high1 dB; damaged peak $peak dBFS"
d_ge "$low0" -35 && d_ge "$high0" -35 || j_fail "the first export lacks a tone ($low0, $high0 dB)"
d_ge "$(d_sub "$lowt" "$low0")" 1 || j_fail "the knob at its top raised the 1 kHz tone by $(d_sub "$lowt" "$low0") dB only"
d_ge -3 "$peak" || j_fail "the damaged gain floods the export: its peak is $peak dBFS"
j_near "$(d_sub "$low1" "$lowt")" 0 0.2 || j_fail "the 1 kHz tone lies $(d_sub "$low1" "$lowt") dB off the knob at its top"
j_near "$(d_sub "$high1" "$high0")" 0 0.2 || j_fail "the 3 kHz tone of track 2 changed by $(d_sub "$high1" "$high0") dB"
d_mixer_strips
j_grab reopened
# Its pointer and its value box ("20.0"), inside the frame that marks the
# control last touched.
[ "$(j_differs turned $((ox + 5)) $((oy + 214)) 14 14 reopened)" -eq 0 ] &&
  [ "$(j_differs turned "$ox" $((oy + 232)) 24 12 reopened)" -eq 0 ] ||
  j_fail "the reopened low EQ knob does not stand at its top, where the user left it"
j_note "took ${SECONDS} s"
j_pass
