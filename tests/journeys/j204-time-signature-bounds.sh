#!/usr/bin/env bash
# View > Display > "Raster- und Gitter-Einstellungen..." opens the project's
# Options page. Its time signature is held to its bounds as a user leaves
# a field: 100 beats per bar typed and Tab pressed shows 64, a beat unit of
# 32 shows 16 (each compared with the field showing 64 and 16 as typed,
# after 5 and 3 typed in between).
# After OK, File > Save writes the arrangement; its "PROI" record holds 64
# beats per bar and a beat unit of 16 (read with python). The Options page
# opened again, and once more after File > Exit and a start on the saved
# file, shows 64 and 16.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
vip=$J_FILES/signature.VIP
j_start
d_new_arrangement

# The white insides of the two fields, from the dialog's top left corner.
NUM_FIELD="199 160 58 17"
DEN_FIELD="199 189 58 17"
# type_into "x y w h" TEXT: the field clicked, its text replaced, Tab.
type_into() {
  local x y w h
  read -r x y w h <<<"$1"
  d_field $((x + w / 2)) $((y + h / 2)) "$2"
  j_move 640 900
  sleep 0.5
}

d_options_page
j_grab opened
d_crop opened "$NUM_FIELD" num-four
d_crop opened "$DEN_FIELD" den-four
# The fields as they look with the values typed in range: the references.
type_into "$NUM_FIELD" 64
type_into "$DEN_FIELD" 16
j_grab typed
d_crop typed "$NUM_FIELD" num-64
d_crop typed "$DEN_FIELD" den-16
[ "$(d_cuts_differ num-four num-64)" -gt 20 ] || j_fail "the beats per bar field shows 64 typed as it showed 4"
[ "$(d_cuts_differ den-four den-16)" -gt 20 ] || j_fail "the beat unit field shows 16 typed as it showed 4"
[ "$(d_cuts_differ num-64 den-16)" -gt 20 ] || j_fail "64 and 16 look alike in the fields"
# Other values in range first, so that a field keeping what it held before
# cannot pass for one held to its bound.
type_into "$NUM_FIELD" 5
type_into "$DEN_FIELD" 3
j_grab in-range
d_crop in-range "$NUM_FIELD" num-5
d_crop in-range "$DEN_FIELD" den-3
[ "$(d_cuts_differ num-5 num-64)" -gt 20 ] || j_fail "the beats per bar field shows 5 typed as it showed 64"
[ "$(d_cuts_differ den-3 den-16)" -gt 20 ] || j_fail "the beat unit field shows 3 typed as it showed 16"
# Past the bounds: each field shows its bound once the focus leaves it.
type_into "$NUM_FIELD" 100
d_shows num-left "$NUM_FIELD" num-64 "100 beats per bar, Tab: the field does not show 64"
type_into "$DEN_FIELD" 32
d_shows den-left "$DEN_FIELD" den-16 "a beat unit of 32, Tab: the field does not show 16"
d_click 440 407
j_wait_no_window '^Project Options' || j_fail "OK left the Options page open"
sleep 0.5

# File > Save names the new arrangement's file. The arrangement file is
# RIFF: the "PROI" record (inside the lists) holds beats per bar at 24 and
# the beat unit at 28 of its body, 32-bit little-endian.
d_save_new "$vip"
signature=$(d_proi "$vip" 24 "<ii")
j_note "the saved record's signature: $signature"
[ "$signature" = "64 16" ] || j_fail "the saved file holds the signature $signature, not 64 16"

# The Options page again: the project kept 64 and 16.
d_options_page
d_shows reopened-num "$NUM_FIELD" num-64 "the Options page opened again shows no 64 beats per bar"
d_shows reopened-den "$DEN_FIELD" den-16 "the Options page opened again shows no beat unit of 16"
d_options_cancel

# And from the saved file after a new start.
d_restart_with "$vip" 'signature'
d_options_page
d_shows loaded-num "$NUM_FIELD" num-64 "the Options page of the saved arrangement shows no 64 beats per bar"
d_shows loaded-den "$DEN_FIELD" den-16 "the Options page of the saved arrangement shows no beat unit of 16"
j_note "took ${SECONDS} s"
j_pass
