#!/usr/bin/env bash
# Two takes into an arrangement without a sound card (the file input plays
# "record-input.wav" of the settings folder from its start at every take:
# a 440 Hz tone for the first, 880 Hz for the second). A new arrangement, track 1 armed with its R button, Record >
# Record..., the file input, a timed length of 2 s, Record: the first take
# lies on track 1 from 0; Record once more: the second take lies behind it,
# from 2 s (sox: 440 Hz in the first two seconds of the export, 880 Hz in
# the next two). Ctrl+S, File > Exit, restorix started again on the file:
# the first object clicked, Edit > Objects > Takes > "Takes...", "only same
# time" cleared: both takes are listed; the second chosen, "Replace!" and
# OK: the first object plays the second take (880 Hz from 0).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
input=$RESTORIX_HOME/record-input.wav
tone() { sox -R -n -r 44100 -c 1 -b 16 "$input" synth 6 sine "$1" vol 0.5; }
tone 440
takes=$J_FILES/takes
vip=$J_FILES/takes.VIP
mkdir -p "$takes"
j_ini_set "$RESTORIX_HOME/restorix.ini" Paths RecordDirectory "$takes/"
# The rough frequency of seconds a..b of a file, and a check against f (+-5%).
freq() { sox "$1" -n remix 1 trim "$2" "$3" stat 2>&1 | awk '/Rough +frequency/ {print $3}'; }
near_freq() { j_near "$(freq "$1" "$2" "$3")" "$4" "$(($4 / 20))"; }
takes_count() { find "$takes" -name '*.wav' | wc -l; }
j_start
d_new_arrangement
# Track 1 armed: its R button.
j_click 56 155
j_settle 0.1 0.5
# The file input, a timed length of 2 s.
d_record_window_file_input "00:00:02.000"
read -r rx ry _ _ <<<"$D_RECT"
j_grab ready
for n in 1 2; do
  [ "$n" = 2 ] && tone 880
  j_click $((rx + 55)) $((ry + 46))
  for i in $(seq $((J_WAIT * 5))); do
    [ "$(takes_count)" -ge "$n" ] && break
    sleep 0.2
  done
  [ "$(takes_count)" -ge "$n" ] || j_fail "Record wrote no take $n into the record folder"
  sleep 3.5
  j_grab "take$n"
done
j_click $((rx + 549)) $((ry + 47))
j_wait_no_window '^Record$' || j_fail "Close left the record window up"
j_move 500 250
j_key a
j_settle 0.1 0.5
j_grab recorded
# The two takes side by side on track 1, each half of the lane (the wave's
# blue, each take in a shade of its own).
wave_at() {
  convert "$J_GRABS/$1.png" -crop "100x90+$2+200" +repage -fuzz 3% -fill black +opaque "rgb($J_WAVE_RGB)" \
    -fill white -opaque "rgb($J_WAVE_RGB)" -format "%[fx:int(w*h*mean)]" info:
}
for x in 300 680; do
  [ "$(wave_at recorded "$x")" -gt 3000 ] || j_fail "no take object shows at x $x"
done
d_export "$J_FILES/takes.wav"
t=$J_FILES/takes.wav
j_note "export: $(j_duration "$t") s; first $(freq "$t" 0.2 1.6) Hz, second $(freq "$t" 2.2 1.6) Hz"
near_freq "$t" 0.2 1.6 440 || j_fail "the first take is not the input's first two seconds ($(freq "$t" 0.2 1.6) Hz)"
near_freq "$t" 2.2 1.6 880 || j_fail "the second take does not follow the first ($(freq "$t" 2.2 1.6) Hz at 2.2 s)"

d_save_exit_reopen "$vip" 'takes'
j_move 500 250
j_key a
j_settle 0.1 0.5
j_click 300 250
j_settle 0.1 0.5
# Edit > Objects > Takes > "Takes...".
d_takes_item 956 takes_menu
j_wait_window '^Take-Manager' || j_fail "Takes... opened no take manager (windows: $(j_windows))"
read -r mx my _ _ <<<"$(j_window_rect '^Take-Manager')"
j_note "take manager at $mx $my"
j_grab manager
# "only same time" cleared: the list holds both takes (a second row of text).
j_click $((mx + 298)) $((my + 288))
j_settle 0.1 0.5
j_grab all_takes
row() { j_count "$1" $((mx + 10)) $((my + $2)) 560 12 0,0,0; }
[ "$(row all_takes 50)" -gt 20 ] || j_fail "the take manager lists no first take"
[ "$(row all_takes 67)" -gt 20 ] || j_fail "the take manager lists no second take after the reopen"
j_click $((mx + 180)) $((my + 72))
j_settle 0.1 0.3
j_grab second_chosen
j_click $((mx + 66)) $((my + 357))
j_settle 0.2 1
j_grab replaced
j_click $((mx + 474)) $((my + 357))
j_wait_no_window '^Take-Manager' || j_fail "OK did not close the take manager"
j_settle 0.1 0.5
j_grab after
d_export "$J_FILES/replaced.wav"
r=$J_FILES/replaced.wav
j_note "after Replace: first $(freq "$r" 0.2 1.6) Hz"
near_freq "$r" 0.2 1.6 880 || j_fail "the first object does not play the second take ($(freq "$r" 0.2 1.6) Hz)"
j_note "took ${SECONDS} s"
j_pass
