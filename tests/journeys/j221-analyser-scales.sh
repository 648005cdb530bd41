#!/usr/bin/env bash
# The analysers' frequency and angle scales read what they stand for.
# With a tone's file open, Y opens the spectroscope, whose logarithmic axis
# ends in the Nyquist frequency labelled on the plot's right edge (before,
# the axis stopped at its 10 kHz text). View > Analyzer > "Analyser 6" then
# turns it into the correlation meter, whose scales come with the kind. In
# the spectroscope's 400-pixel window its plot is 341 pixels wide, so that
# the quarters lie a little right of 135, 90 and 45 degrees: the middle
# label ends in the same "0" as "180" (it read "91" before), and the
# right-hand label is that "0" alone (it read "1").
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

LANE="8 128 740 230"  # the waveform of the file's window
src=$J_FILES/tone.wav
sox -n -r 44100 -c 2 -b 16 "$src" synth 40 sine 1000 vol 0.7

j_start "$src"
j_wait_pixels opened $LANE $J_WAVE_RGB 20000 || j_fail "the file shows no waveform"
j_move 700 200  # keys go to the window under the pointer
j_key y
j_wait_window "^Spectroscope" || j_fail "Y opened no analyser window: $(j_windows)"
read -r sx sy sw sh <<<"$(j_window_rect "^Spectroscope")"
# Its plot: the client below the 22-pixel caption less 19 + 4 on the left,
# 16 + 22 on the right and 21 + 12 below; the Nyquist text is centred on
# the right edge 2 rows under it, half of it beyond the edge.
sr=$((sx + sw - 38)); sb=$((sy + sh - 33))
j_wait_pixels spectroscope $((sr + 2)) $((sb + 2)) 14 12 154,202,240 6 ||
  j_fail "no Nyquist text right of the spectroscope's axis ($(j_count spectroscope $((sr + 2)) $((sb + 2)) 14 12 154,202,240) pixels)"
# View > Analyzer: the letter opens the submenu on "Analyzer window";
# "Analyser 6" is six entries further.
j_open_menu v
j_key a
j_settle 0.1 0.3
j_key Down Down Down Down Down Down
j_grab analyser-menu
j_key Return
j_wait_no_window "^Spectroscope" || j_fail "Analyser 6 left the spectroscope: $(j_windows)"
# The window keeps its place and takes the caption of a kind without a
# menu text.
rect=$(j_mapped_windows | awk -F'\t' '$3 ~ /\(Master\)$/ {print $2; exit}')
[ -n "$rect" ] || j_fail "no analyser window after Analyser 6: $(j_windows)"
read -r wx wy ww wh <<<"$rect"
j_note "correlation meter at $wx $wy ${ww}x$wh"

# The plot: the dialog's client below its 22-pixel caption less 19 + 12
# on the left, 16 + 12 on the right and 21 + 12 below; the labels stand 2
# rows under it, in the text colour.
l=$((wx + 31)); r=$((wx + ww - 28)); b=$((wy + wh - 33))
[ $((r - l)) -ge 100 ] || j_fail "the meter's plot is only $((r - l)) pixels wide"
j_wait_pixels meter $((l - 20)) $((b + 2)) $((r - l + 40)) 14 154,202,240 40 || j_fail "the meter shows no scale texts"
convert "$J_GRABS/meter.png" -crop "$((r - l + 40))x14+$((l - 20))+$((b + 2))" +repage \
  -fill white -opaque "rgb(154,202,240)" -fill black +opaque white -compress none pbm:"$J_GRABS/labels.pbm"
verdict=$(python3 - "$J_GRABS/labels.pbm" "$(((r - l) / 4))" "$((r - l))" <<'PY'
import sys
tokens = open(sys.argv[1]).read().split()
w, h = int(tokens[1]), int(tokens[2])
bits = [int(t) for t in "".join(tokens[3:])]
# PBM: 1 is black; the ink was made white, so ink is 0.
ink = [[bits[y * w + x] == 0 for x in range(w)] for y in range(h)]
quarter, width = int(sys.argv[2]), int(sys.argv[3])
lines = [20 + i * quarter for i in range(4)] + [20 + width - 1]
def label(centre):
    """The columns of the label under a line: its ink within 14 pixels."""
    cols = [x for x in range(max(centre - 14, 0), min(centre + 15, w)) if any(ink[y][x] for y in range(h))]
    return list(range(cols[0], cols[-1] + 1)) if cols else []
def picture(cols):
    return [tuple(ink[y][x] for x in cols) for y in range(h)]
labels = [label(x) for x in lines]
if any(not l for l in labels):
    print("labels without ink: widths %s" % [len(l) for l in labels]); sys.exit()
# Three digits, then two, then one, each with its degree sign.
widths = [len(l) for l in labels]
if not (widths[0] > widths[2] > widths[4]):
    print("the labels' widths %s are not those of 180, 90 and 0" % widths); sys.exit()
# "0" and its degree sign end "180": they must end "90" too, and be the
# whole right-hand label.
zero = picture(labels[0][-len(labels[4]):])
if picture(labels[4]) != zero:
    print("the right-hand label is not the 0 that ends 180 (widths %s)" % widths); sys.exit()
if picture(labels[2][-len(labels[4]):]) != zero:
    print("the middle label does not end in the 0 that ends 180 (widths %s)" % widths); sys.exit()
print("ok")
PY
)
[ "$verdict" = ok ] || j_fail "$verdict"
j_pass
