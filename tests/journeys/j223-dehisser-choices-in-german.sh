#!/usr/bin/env bash
# The dehisser module's choices and the rack's two-button question speak
# German once Options > German locale is chosen. A tone with seven planted
# clicks is opened from the command line, the Cleaning step chosen and the
# rack opened with Shift+E: its last module, DEHISSER, shows the audio type
# "Pop" and the quality "Default" in yellow beside AUDIO TYPE and QUALITY
# (rack-en). A click on AUDIO TYPE opens a menu of four rows below the
# button, "Orchestra", "Solo instrument", "Voice" and the marked "Pop"
# (menu-en). SEARCH in the declicker's marker row sets the clicks' flags in
# the ruler (searched), and DEL ALL asks "Do you want to delete all project
# click markers?" with Yes and No (question-en), answered No.
# The rack is closed with its X, Options > German locale (the menu's last
# item) chosen and the rack opened again: the quality reads "Standard", the
# audio type still "Pop" (rack-de), and the menu's rows read "Orchester",
# "Solo-Instrument", "Speak" and "Pop", the last one alike in both
# (menu-de). A click on "Speak" puts it in the read-out, its width the
# row's (chosen-de); the menu opened again marks "Speak" (menu-de-again).
# DEL ALL asks again with "Ja" and "Nein" on the buttons (question-de); a
# click on Nein keeps the flags (answered-no), and Ctrl+S writes the seven
# "C" cue points into the file. With the rack closed, Restoration > Effect
# section > Save Cleaning FX Settings (save-menu shows the entry lit) and
# a name typed into its file dialog write the cleaning settings: their
# dehisser's "AudioType" record holds 2, the third entry.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home

src=$J_FILES/clicks.wav
j_clicked_tone "$src"
click_cues() { python3 "$(dirname "$0")/wav_markers.py" "$1" | awk '$1 == "C" {print $2}'; }
# The ruler above the lane, left of its view buttons: the markers' flags.
RULER="10 102 610 18"
YELLOW=255,255,0

j_start "$src"
j_wait_pixels opened 10 130 930 440 "$J_WAVE_RGB" 20000 || j_fail "the file shows no waveform"
j_click 1000 14  # the Cleaning step

open_rack() {
  j_move 400 300
  j_key shift+e
  j_wait_window '^Effect rack' || j_fail "Shift+E in the Cleaning step opened no rack (windows: $(j_windows))"
  j_settle 0.1 0.5
  # The rack is mapped again once its modules stand: a look in between
  # finds no rectangle.
  local rect= i
  for i in $(seq $((J_WAIT * 10))); do
    rect=$(j_window_rect '^Effect rack')
    [ -n "$rect" ] && break
    sleep 0.1
  done
  read -r rx ry rw rh <<<"$rect"
  [ -n "$rx" ] || j_fail "$1: the rack went from the screen"
  j_settle 0.1 0.5
  j_grab "$1"
  j_note "$1: the rack at $rx $ry $rw $rh"
}
open_rack rack-en
# The dehisser, the rack's last module, 400 below the rack's top.
AUDIO_BTN_X=$((rx + 344)) AUDIO_BTN_Y=$((ry + 442))
AUDIO_TXT="$((rx + 392)) $((ry + 434)) 148 16"
QUALITY_TXT="$((rx + 392)) $((ry + 460)) 148 16"
# The width of a read-out's yellow text, 0 when it shows none.
text_width() {
  local box
  box=$(j_box "$1" "$2" "$3" "$4" "$5" "$YELLOW")
  [ -n "$box" ] && echo "$box" | awk '{print $3}' || echo 0
}
# Row $2 of the menu of grab $1 at $M (rows of 19 inside a two-pixel frame,
# the check mark's column left out) as black text trimmed to its ink, in
# $J_GRABS/$1-row$2.png; prints its width.
ROW=19
menu_row() {
  read -r mx my mw mh <<<"$M"
  convert "$J_GRABS/$1.png" -crop "$((mw - 24))x${ROW}+$((mx + 22))+$((my + 2 + ROW * ($2 - 1)))" +repage \
    -colorspace gray -threshold 30% -trim +repage "$J_GRABS/$1-row$2.png"
  convert "$J_GRABS/$1-row$2.png" -format "%w" info:
}
# Whether two trimmed pictures are the same: one size, no pixel apart.
same_picture() {
  [ "$(convert "$J_GRABS/$1.png" -format "%wx%h" info:)" = "$(convert "$J_GRABS/$2.png" -format "%wx%h" info:)" ] &&
    [ "$(compare -metric AE "$J_GRABS/$1.png" "$J_GRABS/$2.png" null: 2>&1 | awk '{print int($1)}')" -eq 0 ]
}
# The dark ink of the check mark column of row $2.
mark_ink() {
  read -r mx my mw mh <<<"$M"
  convert "$J_GRABS/$1.png" -crop "16x$((ROW - 4))+$((mx + 4))+$((my + 4 + ROW * ($2 - 1)))" +repage \
    -colorspace gray -threshold 30% -negate -format "%[fx:int(w*h*mean+0.5)]" info:
}
open_audio_menu() {
  j_click "$AUDIO_BTN_X" "$AUDIO_BTN_Y"
  j_wait_popup 10 || j_fail "$1: AUDIO TYPE opened no menu"
  j_settle 0.2 0.5
  j_grab "$1"
  M=$(j_popup_rect)
  read -r _ _ _ mh <<<"$M"
  j_note "$1: the menu at $M"
  [ $(((mh - 4) % ROW)) -eq 0 ] && [ $(((mh - 4) / ROW)) -eq 4 ] || j_fail "$1: the menu is $mh high, not four rows"
}
close_menu() {
  j_key Escape
  j_wait_no_popup 5 || j_fail "Escape left the menu open"
}

en_type=$(text_width rack-en $AUDIO_TXT)
en_quality=$(text_width rack-en $QUALITY_TXT)
j_note "English read-outs: audio type $en_type, quality $en_quality wide"
[ "$en_type" -gt 5 ] && [ "$en_quality" -gt 5 ] || j_fail "the dehisser shows no audio type or quality ($en_type, $en_quality)"

open_audio_menu menu-en
for r in 1 2 3 4; do en_row[r]=$(menu_row menu-en $r); done
j_note "English rows: ${en_row[*]}"
close_menu

# The declicker's marker row, 204 below the rack's top: SEARCH sets a "C"
# marker at each click, DEL ALL then asks whether to delete them all.
j_click $((rx + 267)) $((ry + 204))
d=$(j_wait_differs opened $RULER searched more 150) || j_fail "SEARCH set no flags in the ruler ($d pixels differ)"
j_settle 0.2 0.5
j_grab searched
# DEL ALL's question, named for the program alone, grabbed as $1 with its
# place in qx qy qw qh and its buttons' captions (the dark ink inside each
# face's focus frame, either side of the middle) as $1-yes.png, $1-no.png.
ask() {
  j_click $((rx + 207)) $((ry + 204))
  j_wait_window '^restorix$' || j_fail "$1: DEL ALL asked nothing (windows: $(j_windows))"
  j_settle 0.2 0.5
  read -r qx qy qw qh <<<"$(j_window_rect '^restorix$')"
  j_grab "$1"
  j_note "$1: the question at $qx $qy $qw $qh"
  local mid=$((qx + qw / 2)) at x name
  for at in "$((mid - 71)) yes" "$((mid + 10)) no"; do
    read -r x name <<<"$at"
    convert "$J_GRABS/$1.png" -crop "62x11+$x+$((qy + qh - 32))" +repage -colorspace gray -threshold 30% \
      "$J_GRABS/$1-$name.png"
  done
}
ink() { convert "$J_GRABS/$1.png" -negate -format "%[fx:int(w*h*mean+0.5)]" info:; }
# The second button, No, answers; a click that came before the question
# took clicks is given again.
answer_no() {
  local mid=$((qx + qw / 2))
  j_click $((mid + 41)) $((qy + qh - 27))
  j_wait_no_window '^restorix$' 10 && return 0
  j_note "the question stayed; its button clicked again"
  j_click $((mid + 41)) $((qy + qh - 27))
  j_wait_no_window '^restorix$'
}
ask question-en
[ "$(ink question-en-yes)" -ge 20 ] && [ "$(ink question-en-no)" -ge 15 ] ||
  j_fail "the English question's buttons carry no captions ($(ink question-en-yes), $(ink question-en-no) dark pixels)"
answer_no || j_fail "a click on No did not close the English question"

# Options > German locale, the menu's last item, with the rack closed by
# its X so that it is built again.
j_click $((rx + 614)) $((ry + rh - 15))
j_wait_no_window '^Effect rack' || j_fail "X did not close the rack"
d_menu o Up Return
j_settle 0.3 1
open_rack rack-de
de_type=$(text_width rack-de $AUDIO_TXT)
de_quality=$(text_width rack-de $QUALITY_TXT)
j_note "German read-outs: audio type $de_type, quality $de_quality wide"
[ "$de_type" -eq "$en_type" ] || j_fail "the audio type Pop reads $de_type wide in German, $en_type in English"
d=$(j_differs rack-en $QUALITY_TXT rack-de)
[ "$d" -gt 20 ] && [ "$de_quality" -ne "$en_quality" ] ||
  j_fail "the quality reads as in English ($d pixels differ, $de_quality against $en_quality wide)"
open_audio_menu menu-de
for r in 1 2 3 4; do de_row[r]=$(menu_row menu-de $r); done
j_note "German rows: ${de_row[*]}"
for r in 1 2 3; do
  same_picture menu-en-row$r menu-de-row$r && j_fail "the menu's row $r reads as in English"
done
same_picture menu-en-row4 menu-de-row4 || j_fail "Pop reads differently in German"
[ "$(mark_ink menu-de 4)" -gt 5 ] && [ "$(mark_ink menu-de 3)" -eq 0 ] || j_fail "the German menu does not mark Pop, the dehisser's audio type"
# "Speak", the third row, chosen with a click.
read -r mx my mw mh <<<"$M"
j_click $((mx + mw / 2)) $((my + 2 + ROW * 2 + ROW / 2))
j_wait_no_popup 5 || j_fail "the click on the third row left the menu open"
j_move 700 200
sleep 0.5
j_grab chosen-de
chosen=$(text_width chosen-de $AUDIO_TXT)
j_note "after the choice the read-out is $chosen wide"
d=$(j_differs rack-de $AUDIO_TXT chosen-de)
[ "$d" -gt 20 ] || j_fail "the audio type's read-out did not change with the choice ($d pixels differ)"
[ $((chosen - de_row[3])) -le 2 ] && [ $((de_row[3] - chosen)) -le 2 ] ||
  j_fail "the read-out, $chosen wide, is not the third row's \"Speak\" (${de_row[3]} wide)"
open_audio_menu menu-de-again
[ "$(mark_ink menu-de-again 3)" -gt 5 ] && [ "$(mark_ink menu-de-again 4)" -eq 0 ] ||
  j_fail "the menu opened again marks no \"Speak\" ($(mark_ink menu-de-again 3) and $(mark_ink menu-de-again 4) dark pixels in rows 3 and 4)"
for r in 1 2 3 4; do menu_row menu-de-again $r >/dev/null; same_picture menu-de-row$r menu-de-again-row$r || j_fail "row $r changed"; done
close_menu

# DEL ALL asks again, now with Ja and Nein on its buttons.
ask question-de
for b in yes no; do
  same_picture question-en-$b question-de-$b && j_fail "the German question's $b button reads as in English"
  [ "$(ink question-de-$b)" -ge 15 ] || j_fail "the German question's $b button carries no caption"
done
answer_no || j_fail "a click on Nein did not close the German question"
j_settle 0.3 1
j_grab answered-no
d=$(j_differs searched $RULER answered-no)
[ "$d" -lt 20 ] || j_fail "after Nein the ruler's flags changed ($d pixels differ)"
j_click 700 200
md5=$(j_md5 "$src")
j_key ctrl+s
j_wait_md5_change "$src" "$md5" || j_fail "Ctrl+S did not write $src"
j_wait_file "$src"
n=$(click_cues "$src" | wc -l)
[ "$n" -eq 7 ] || j_fail "after Nein the saved file holds $n click markers, not 7"

# Restoration > Effect section > Save Cleaning FX Settings, the
# submenu's seventh entry, with the rack closed.
j_click $((rx + 614)) $((ry + rh - 15))
j_wait_no_window '^Effect rack' || j_fail "X did not close the rack"
d_menu r t
j_wait_popup_count 2 10 || j_fail "Restoration > Effect section opened no submenu"
j_key Down Down Down Down Down Down
j_grab save-menu
j_key Return
j_wait_dialog || j_fail "Save Cleaning FX Settings asked for no file name (windows: $(j_windows))"
fx=$J_FILES/german.cfx
j_file_dialog_name "$fx"
j_wait_file "$fx" || j_fail "the save wrote no $fx"
j_wait_no_dialog || j_fail "a dialog stayed after the save"
# The stored dehisser (effect 201): its "AudioType" parameter record, the
# value a little-endian float 36 bytes into the record.
audio_type=$(python3 - "$fx" <<'PY'
import struct
import sys

data = open(sys.argv[1], 'rb').read()


def records(at, end, effect):
    while at + 8 <= end:
        cid, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        body = at + 8
        if cid in (b'RIFF', b'LIST'):
            yield from records(body + 4, body + size, effect)
        elif cid == b'FXHD':
            effect[0] = struct.unpack('<I', data[body + 12:body + 16])[0] & 0xfffffff
        elif cid == b'AFXP' and effect[0] == 201 and struct.unpack('<I', data[body:body + 4])[0] == 35:
            yield struct.unpack('<f', data[body + 36:body + 40])[0]
        at = body + size + (size & 1)


print(' '.join('%g' % v for v in records(0, len(data), [0])))
PY
)
j_note "the saved dehisser's audio type: $audio_type"
[ "$audio_type" = 2 ] || j_fail "the saved settings hold the dehisser's audio type \"$audio_type\", not 2 (the third, \"Speak\")"
j_note "took ${SECONDS} s"
j_pass
