#!/usr/bin/env bash
# Ctrl+C puts a range of the opened file into the clip, which plays it from
# the file. A deletion before that range moves the file's sound, and Ctrl+S
# after it saves (nothing refused, nothing asked): the file on disk is the
# window's export sample for sample. Ctrl+V then pastes the sound that was
# copied, as sox decodes it from the file before the save, and not the
# sound the saved file holds at the copied places now.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
src=$J_FILES/take.wav
# A swell: every stretch of it is found at one place of the file only.
sox -n -r 44100 -c 2 -b 16 "$src" synth 3 sine 440 vol 0.9 fade t 3
cp "$src" "$J_FILES/original.wav"
frames=$(j_frames "$src")
same() {
  [ "$(j_frames "$1")" = "$(j_frames "$2")" ] || { echo length; return; }
  j_diff_rms "$1" "$2"
}
d_open "$src"
d_mark 0.5 0.7
j_key ctrl+c
j_settle 0.1 0.5
d_mark 0.05 0.2
j_key Delete
j_settle 0.2 1
j_grab edited
edited=$J_FILES/edited.wav
d_export "$edited"
deleted=$((frames - $(j_frames "$edited")))
[ "$deleted" -gt $((frames / 10)) ] || j_fail "the deletion took $deleted frames only"
original_md5=$(j_md5 "$src")

j_move 400 300
j_key ctrl+s
j_wait_md5_change "$src" "$original_md5" || { j_grab refused; j_fail "Ctrl+S did not write the file (windows: $(j_windows))"; }
j_wait_file "$src" || j_fail "the saved file never settled"
j_settle 0.2 1
j_grab saved
[ "$(j_windows)" = "restorix - take.wav|" ] || j_fail "the save showed a window ($(j_windows))"
[ "$(same "$src" "$edited")" = 0.000000 ] || j_fail "the saved file is not the export ($(same "$src" "$edited"))"

j_move 400 300
j_key ctrl+v
j_settle 0.2 1
j_grab pasted
pasted=$J_FILES/pasted.wav
d_export "$pasted"
# The pasted piece: what the export after the paste has beyond the saved
# sound, the rest being that sound; then its place in the file as it was.
raw() { sox "$1" -t raw -b 16 -e signed -; }
where=$(python3 - <(raw "$J_FILES/original.wav") <(raw "$edited") <(raw "$pasted") <<'PY'
import sys
o, e, p = (open(f, 'rb').read() for f in sys.argv[1:4])
n = len(p) - len(e)
if n <= 0 or n % 4:
    print('nothing pasted'); sys.exit()
first = next((i for i in range(0, len(e), 4) if p[i:i + 4] != e[i:i + 4]), len(e))
for at in range(first, max(-4, first - 4000), -4):
    if p[:at] == e[:at] and p[at + n:] == e[at:]:
        q = o.find(p[at:at + n])
        while q >= 0 and q % 4:
            q = o.find(p[at:at + n], q + 1)
        print(f'{q // 4 if q >= 0 else -1} {n // 4}'); sys.exit()
print('the export is not the saved sound with a piece put in')
PY
)
j_note "pasted piece: $where (frame in the file before the save, frames)"
read -r from length <<<"$where"
[[ "$from" =~ ^-?[0-9]+$ ]] || j_fail "after Ctrl+V: $where"
[ "$from" -ge 0 ] || j_fail "the pasted sound is found nowhere in the file as it was copied"
# The copied range starts at half the file: found there, not where the
# saved file holds those places now (a deletion's length further on).
expect=$((frames / 2))
off=$((from - expect))
shifted=$((from - expect - deleted))
[ "${off#-}" -lt "${shifted#-}" ] && [ "${off#-}" -lt $((frames / 25)) ] ||
  j_fail "the pasted sound starts at frame $from of the file, the copy at about $expect"
j_near "$length" $((frames / 5)) $((frames / 25)) || j_fail "$length frames pasted, about $((frames / 5)) copied"
j_note "took ${SECONDS} s"
j_pass
