#!/usr/bin/env bash
# An arrangement whose kept mixer view holds a damaged place still opens its
# console. On a new arrangement of two tones (as j95 makes it), Window >
# Mixer and closed again: the view goes into mixer bus record 0 ("mix1").
# The arrangement is saved and the program ended; the place in that record
# is then overwritten with corners two thousand million pixels either side
# of the desktop's left edge. Started again on the file, Window > Mixer shows
# the console: the program lives on, the console's caption lies on the
# desktop, its width is one a window has, and it paints its skin.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
vip=$J_FILES/damaged.VIP
j_start
d_two_tone_arrangement
d_mixer_strips
d_close_mixer
d_save_exit "$vip"
python3 - "$vip" <<'PY' || j_fail "the saved arrangement keeps no mixer view to damage"
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.find(b"mix1")
while at >= 0:
    size, record = struct.unpack_from("<Ii", data, at + 4)
    if size == 76 and record == 0:
        body = at + 8
        # The frame's normal place: words 7 to 10 of the placement at 32.
        struct.pack_into("<4i", data, body + 32 + 28, -2000000000, 100, 2000000000, 600)
        open(path, "wb").write(data)
        sys.exit(0)
    at = data.find(b"mix1", at + 4)
sys.exit(1)
PY
j_start "$vip"
j_wait_window 'damaged' || j_fail "the damaged arrangement did not open (windows: $(j_windows))"
j_settle 0.3 2
j_click 640 39
j_wait_popup || j_fail "the Window menu did not open"
j_click 641 229
j_wait_window '^Mixer$' 20 || j_fail "Window > Mixer opened no console on the damaged place (windows: $(j_windows))"
j_settle 0.3 1.5
kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended when the console opened ($(tail -3 "$J_GRABS/program.log"))"
read -r mx my mw mh <<<"$(j_window_rect '^Mixer$')"
j_note "console at $mx $my $mw $mh"
j_grab opened
[ "$mw" -ge 200 ] && [ "$mw" -le 1280 ] || j_fail "the console is $mw pixels wide"
[ "$mx" -ge 0 ] && [ "$mx" -lt 1200 ] && [ "$my" -ge 0 ] && [ "$my" -lt 1000 ] ||
  j_fail "the console's caption at $mx,$my is off the desktop"
# The skin's dark background, not an unpainted window.
colours=$(convert "$J_GRABS/opened.png" -crop "200x200+$((mx + 40))+$((my + 60))" +repage -colors 16 -unique-colors txt:- | tail -n +2 | wc -l)
[ "$colours" -ge 3 ] || j_fail "the console shows $colours colours where its strips are"
j_note "took ${SECONDS} s"
j_pass
