#!/usr/bin/env bash
# Process > Generate > SMPTE sync signal...: 48 kHz chosen, then 1500 ms
# typed into the milliseconds field and Return pressed there, without
# leaving the field first. OK takes the length typed: the project made is
# 72000 samples long (not the ten minutes the dialog opened with), shows as
# an object at the start of the arrangement, and its file holds the two
# time code levels only.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_start
j_grab before
d_menu p g Down Return
d_dialog '^SMPTE generator'
d_click 296 136
d_click 227 242
xdotool key ctrl+a
j_type 1500
j_grab typed
j_key Return
ltc=$J_FILES/ltc.wav
# The arrangement plays at 44.1 kHz: the program asks which rate it takes.
d_smpte_new_project "$ltc" Return
j_wait_file "$ltc" || j_fail "no file $ltc"
probe=$(ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_sample -of csv=p=0 "$ltc")
[ "$probe" = "48000,1,16" ] || j_fail "the file is $probe"
[ "$(j_frames "$ltc")" = 72000 ] || j_fail "the file holds $(j_frames "$ltc") frames, not the 1500 ms typed"
levels=$(python3 - "$ltc" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1], 'rb')
n = w.getnframes()
print(sorted(set(struct.unpack('<%dh' % n, w.readframes(n)))))
PY
)
[ "$levels" = "[-16384, 16384]" ] || j_fail "the file holds the levels $levels"
j_note "took ${SECONDS} s"
j_pass
