#!/usr/bin/env bash
# Process > Generate > SMPTE sync signal... from the start's arrangement:
# the dialog shows its controls inside their frames; start 01:02:03:04 at
# 25 frames a second, 48 kHz, 2000 ms typed (96000 samples), OK and a file
# name make a mono 16-bit project of linear time code; its rate question is
# answered with the project's rate, and it becomes an object at the start
# of the arrangement, which Undo takes out again. The file, read by
# ffprobe and by a biphase-mark reader here: two levels -16384 and +16384
# only, the first -16384, 24-sample bit cells (12 samples a half bit), and
# frames that count on from 01:02:03:04 with the sync word and an even
# count of ones in each.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
j_start
j_grab before
d_menu p g Down Return
d_dialog '^SMPTE generator'
j_grab dialog
read -r dx dy dw dh <<<"$D_RECT"
# The six frame rates' ink in their frame; the white of the start, rate and
# length edits.
[ "$(j_count dialog $((dx + 12)) $((dy + 50)) 150 120 0,0,0)" -gt 200 ] || j_fail "no frame rates show in their frame"
[ "$(j_count dialog $((dx + 190)) $((dy + 70)) 230 14 255,255,255)" -gt 1000 ] || j_fail "the start time edits do not show"
[ "$(j_count dialog $((dx + 12)) $((dy + 233)) 420 16 255,255,255)" -gt 3000 ] || j_fail "the length edits do not show"
d_click 55 82
d_field 223 78 1
d_field 283 78 2
d_field 343 78 3
d_field 403 78 4
d_click 296 136
d_field 227 242 2000
j_grab set
d_click 218 289
ltc=$J_FILES/ltc.wav
# The arrangement plays at 44.1 kHz: the program asks which rate it takes.
d_smpte_new_project "$ltc" OK
# The object is a short one at the start of the first track's lane: it
# shows there, and Undo takes it out again.
j_move 400 300
j_key ctrl+z
d=$(j_wait_differs before 126 128 10 170 undone less 10) || j_fail "Undo left the object at the arrangement's start ($d pixels changed)"
j_wait_file "$ltc" || j_fail "no file $ltc"
probe=$(ffprobe -v error -show_entries stream=sample_rate,channels,bits_per_sample -of csv=p=0 "$ltc")
[ "$probe" = "48000,1,16" ] || j_fail "the file is $probe"
[ "$(j_frames "$ltc")" = 96000 ] || j_fail "the file holds $(j_frames "$ltc") frames"
read -r verdict <<<"$(python3 - "$ltc" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1], 'rb')
n = w.getnframes()
v = struct.unpack('<%dh' % n, w.readframes(n))
if set(v) != {-16384, 16384}:
    print('levels', sorted(set(v))[:6]); sys.exit()
if v[0] != -16384:
    print('first', v[0]); sys.exit()
# Level changes fall on the half-bit grid: sample 12 k + 1 for half bit k.
changes = [i for i in range(1, n) if v[i] != v[i - 1]]
off = [i for i in changes if (i - 1) % 12]
if off:
    print('off-grid', off[:4]); sys.exit()
half = set((i - 1) // 12 for i in changes)
last = (n - 1) // 12
bits = []
for j in range(last // 2):
    if 2 * j + 2 <= last and 2 * j + 2 not in half:
        print('no boundary at bit', j); sys.exit()
    bits.append(1 if 2 * j + 1 in half else 0)
def num(f, a, b):
    return sum(f[a + i] << i for i in range(b - a))
def bcd(f, u, t, tb):
    return num(f, u, u + 4) + 10 * num(f, t, t + tb)
frames = [bits[80 * i:80 * i + 80] for i in range(len(bits) // 80)]
if len(frames) < 49:
    print('frames', len(frames)); sys.exit()
expect = ((1 * 60 + 2) * 60 + 3) * 25 + 4
for k, f in enumerate(frames):
    if num(f, 64, 80) != 0xBFFC:
        print('sync', k, hex(num(f, 64, 80))); sys.exit()
    if sum(f) % 2:
        print('parity', k); sys.exit()
    t = (((bcd(f, 48, 56, 2) * 60 + bcd(f, 32, 40, 3)) * 60 + bcd(f, 16, 24, 3)) * 25 + bcd(f, 0, 8, 2))
    if t != expect + k:
        print('time', k, t, expect + k); sys.exit()
print('ok', len(frames))
PY
)"
[ "${verdict%% *}" = ok ] || j_fail "the time code reads wrong: $verdict"
j_note "time code: $verdict frames from 01:02:03:04"
j_note "took ${SECONDS} s"
j_pass
