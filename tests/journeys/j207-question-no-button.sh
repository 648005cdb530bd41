#!/usr/bin/env bash
# A two-button question answered No changes nothing. A tone with seven
# planted clicks is opened from the command line, the Cleaning step chosen
# and its rack opened with Shift+E; SEARCH in the declicker's marker row
# sets a "C" marker at each click (seven flags in the ruler). DEL ALL then
# asks "Do you want to delete all project click markers?" with two buttons:
# both carry a caption, Yes and No, the dark pixels of each inside its
# face's focus frame (the second's at least a third of the first's). A
# click on No closes the question and keeps every flag; Ctrl+S writes the
# seven "C" cue points at the clicks into the file. Asked again, the
# question is answered Yes as a check of the check: a second save holds no
# "C" cue, and DEL ALL asks nothing any more.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home

src=$J_FILES/clicks.wav
clicks=$J_CLICKS
j_clicked_tone "$src"
# The click markers' cue points of a WAVE file, one position a line.
click_cues() { python3 "$(dirname "$0")/wav_markers.py" "$1" | awk '$1 == "C" {print $2}'; }
# The ruler above the lane, left of its view buttons: the markers' flags.
RULER="10 102 610 18"

j_start "$src"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file shows no waveform"
j_click 1000 14  # the Cleaning step
j_move 400 300
j_key shift+e
j_wait_window '^Effect rack' || j_fail "Shift+E in the Cleaning step opened no rack (windows: $(j_windows))"
read -r rx ry _ _ <<<"$(j_window_rect '^Effect rack')"
j_settle 0.1 0.5
j_grab rack
# The declicker's marker row, 204 below the rack's top: SEARCH, DEL ALL.
search() { j_click $((rx + 267)) $((ry + 204)); }
delete_all() { j_click $((rx + 207)) $((ry + 204)); }
search
d=$(j_wait_differs opened $RULER searched more 150) || j_fail "SEARCH set no flags in the ruler ($d pixels differ)"
j_settle 0.2 0.5
j_grab searched

# DEL ALL's question; its window is named for the program alone.
ask() {
  delete_all
  if ! j_wait_window '^restorix$'; then
    kill -0 "$J_PID" 2>/dev/null || j_fail "the program ended when DEL ALL asked its question"
    j_fail "DEL ALL asked nothing (windows: $(j_windows))"
  fi
  j_settle 0.2 0.5
  read -r qx qy qw qh <<<"$(j_window_rect '^restorix$')"
  j_grab "$1"
}
# A click on the question's button x pixels right of its middle; on a
# loaded machine the click can reach the question before it takes clicks,
# so it is given again while the question stays.
answer() {
  j_click $((mid + $1)) $((qy + qh - 27))
  j_wait_no_window '^restorix$' 10 && return 0
  j_note "the question stayed; its button clicked again"
  j_click $((mid + $1)) $((qy + qh - 27))
  j_wait_no_window '^restorix$'
}
ask question
j_note "the question at $qx $qy $qw $qh"
# The two buttons share the bottom row, either side of the middle; inside
# each face, within its focus frame, lie the caption's dark pixels.
mid=$((qx + qw / 2))
dark() {
  convert "$J_GRABS/$1.png" -crop "62x11+$2+$((qy + qh - 32))" +repage -colorspace gray -threshold 30% -negate \
    -format "%[fx:int(w*h*mean+0.5)]" info:
}
yes=$(dark question $((mid - 71)))
no=$(dark question $((mid + 10)))
j_note "caption pixels: first button $yes, second $no"
[ "$yes" -ge 20 ] || j_fail "the question's first button shows no caption ($yes dark pixels)"
[ "$no" -ge 15 ] || j_fail "the question's second button shows no caption ($no dark pixels; the first has $yes)"
[ $((no * 3)) -ge "$yes" ] || j_fail "the second button's caption is thin ($no dark pixels against the first's $yes)"

# No: the question goes and the flags stay.
answer 41 || j_fail "a click on No did not close the question"
j_settle 0.3 1
j_grab answered-no
d=$(j_differs searched $RULER answered-no)
[ "$d" -lt 20 ] || j_fail "after No the ruler's flags changed ($d pixels differ)"
j_click 700 200  # the lane takes the keys (a click beside the rack)
md5=$(j_md5 "$src")
j_key ctrl+s
j_wait_md5_change "$src" "$md5" || j_fail "Ctrl+S did not write $src"
j_wait_file "$src"
click_cues "$src" >"$J_GRABS/cues-after-no.txt"
n=$(wc -l <"$J_GRABS/cues-after-no.txt")
[ "$n" -eq 7 ] || j_fail "after No the saved file holds $n click markers, not 7: $(xargs <"$J_GRABS/cues-after-no.txt")"
awk -v list="$clicks" 'BEGIN {split(list, c, " ")} {for (i in c) if ($1 >= c[i] - 100 && $1 <= c[i] + 100) found[i] = 1}
  END {for (i in c) if (!found[i]) exit 1}' "$J_GRABS/cues-after-no.txt" ||
  j_fail "the kept click markers are not at the clicks: $(xargs <"$J_GRABS/cues-after-no.txt")"

# Yes, the check of the check: the saved file holds no click marker then.
ask question-again
mid=$((qx + qw / 2))
answer -40 || j_fail "a click on Yes did not close the question"
# The flags go from the ruler: it shows again what it showed before the
# search.
d=$(j_wait_differs searched $RULER answered-yes more 150) || j_fail "after Yes the ruler still shows the flags ($d pixels changed)"
j_settle 0.3 1
j_grab answered-yes
d=$(j_differs opened $RULER answered-yes)
[ "$d" -lt 20 ] || j_fail "after Yes the ruler is not as before the search ($d pixels differ)"
j_click 700 200
md5=$(j_md5 "$src")
j_key ctrl+s
j_wait_md5_change "$src" "$md5" || j_fail "the second Ctrl+S did not write $src"
j_wait_file "$src"
n=$(click_cues "$src" | wc -l)
[ "$n" -eq 0 ] || j_fail "after Yes the saved file still holds $n click markers"
# With no click marker left DEL ALL asks nothing.
delete_all
sleep 2
[ -z "$(j_window_rect '^restorix$')" ] || j_fail "after Yes DEL ALL still asks, as if markers were left"
j_note "took ${SECONDS} s"
j_pass
