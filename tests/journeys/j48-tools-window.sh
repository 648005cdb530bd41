#!/usr/bin/env bash
# The tools window: a first start shows it under the main window's menu
# bar with its four wizard buttons, six mouse-mode buttons (the move mode
# lit), thirteen tool buttons and its close button. Clicking the cut mode
# lights that button instead and the exit stores the mode; the close button
# closes the window and Window > Tools window opens it again. The exit
# keeps its place and that it was open ("ToolsFlags", "ToolsWindow*"): the
# next start opens it at the stored place, and after a run that closed it
# the next start shows none.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
# A first start: no settings at all.
rm -f "$RESTORIX_HOME/restorix.ini"
INI=$RESTORIX_HOME/restorix.ini
ini_value() { tr -d '\r' <"$INI" | awk -F= -v k="$1" '$1 == k {print $2; exit}'; }
# The exit writes a key only when it differs from what the start read; a
# missing "ToolsFlags" is its built-in 1.
tools_flags() { local v; v=$(ini_value ToolsFlags); echo "${v:-1}"; }
BACK=48,56,72
FACE=150,160,176
LIT=240,160,40
CLOSE=200,60,60
j_start
j_wait_window '^Tools Window$' || j_fail "a first start shows no tools window (windows: $(j_windows))"
j_settle 0.2 1
read -r tx ty tw th <<<"$(j_window_rect '^Tools Window$')"
j_note "tools window at $tx $ty ($tw x $th)"
[ "$tw" = 544 ] && [ "$th" = 64 ] || j_fail "the tools window is $tw x $th, not the 544 x 64 of its skin"
read -r mx my _ _ <<<"$(j_window_rect '^restorix')"
[ "$ty" -ge $((my + 50)) ] || j_fail "the tools window at $ty covers the caption or menu bar of the main window at $my"
j_grab first
# A button's face (28 x 24) at its place in the window: its colour fills
# most of it, less the border and, for some, a caption.
face() { j_count "$1" $((tx + $2 + 2)) $((ty + $3 + 2)) 24 20 "$4"; }
mode_x() { echo $((136 + 30 * $1)); }
for c in 0 1 2 3; do
  n=$(face first $((6 + 30 * c)) 6 $FACE)
  [ "$n" -gt 400 ] || j_fail "wizard button $c is not drawn ($n face pixels)"
done
# The tool buttons by column: left edge and width. The four with a caption
# are wide enough for it; the text is centred and stays inside its button.
TOOL_X=(6 36 66 96 126 156 222 288 354 384 414 480 510)
TOOL_W=(28 28 28 28 28 64 64 64 28 28 64 28 28)
CAPTION=0,0,0
# Width and left offset of the caption-coloured pixels in a rectangle.
text_extent() {
  convert "$J_GRABS/$1.png" -crop "$4x$5+$2+$3" +repage -alpha off +transparent "rgb($CAPTION)" -alpha extract \
    -format "%@" info: | tr 'x+' '  ' | awk '{print $1, $3}'
}
for c in 0 1 2 3 4 5 6 7 8 9 10 11 12; do
  n=$(face first "${TOOL_X[$c]}" 34 $FACE)
  [ "$n" -gt 250 ] || j_fail "tool button $c is not drawn ($n face pixels)"
  n=$(j_count first $((tx + ${TOOL_X[$c]} + 2)) $((ty + 36)) $((${TOOL_W[$c]} - 4)) 20 $CAPTION)
  if [ "${TOOL_W[$c]}" = 64 ]; then
    [ "$n" -gt 15 ] || j_fail "tool button $c shows no caption ($n text pixels)"
    # The text's extent in the button: margins of 3 or more on both sides,
    # equal to a pixel or two.
    read -r w l <<<"$(text_extent first $((tx + ${TOOL_X[$c]})) $((ty + 34)) 64 24)"
    r=$((64 - l - w))
    [ "$l" -ge 3 ] && [ "$r" -ge 3 ] && [ $((l - r)) -le 2 ] && [ $((r - l)) -le 2 ] ||
      j_fail "the caption of tool button $c is not centred inside it (margins $l and $r)"
  else
    [ "$n" = 0 ] || j_fail "tool button $c carries $n pixels of a caption (one runs over from its neighbour)"
  fi
done
# Each command group has its own glyph on its keys (dark marks on the face,
# of a count that differs by group): wizards 13, mouse modes 17, tools 16.
GLYPH=56,64,78
glyph_pixels() { j_count first $((tx + $1)) $((ty + $2)) 28 24 $GLYPH; }
for c in 0 1 2 3; do
  [ "$(glyph_pixels $((6 + 30 * c)) 6)" = 13 ] || j_fail "wizard button $c shows $(glyph_pixels $((6 + 30 * c)) 6) glyph pixels, not its group's 13"
done
for c in 1 2 3 4 5; do
  [ "$(glyph_pixels $((136 + 30 * c)) 6)" = 17 ] || j_fail "mouse-mode button $c shows $(glyph_pixels $((136 + 30 * c)) 6) glyph pixels, not its group's 17"
done
for c in 0 1 2 3 4 8 9 11 12; do
  [ "$(glyph_pixels "${TOOL_X[$c]}" 34)" = 16 ] || j_fail "tool button $c shows $(glyph_pixels "${TOOL_X[$c]}" 34) glyph pixels, not its group's 16"
done
lit_modes() {
  local c out=
  for c in 0 1 2 3 4 5; do [ "$(face "$1" "$(mode_x $c)" 6 $LIT)" -gt 400 ] && out="$out$c"; done
  echo "$out"
}
[ "$(lit_modes first)" = 0 ] || j_fail "the lit mouse-mode buttons are '$(lit_modes first)', not the move mode's 0"
n=$(j_count first $((tx + 524)) $((ty + 6)) 14 14 $CLOSE)
[ "$n" -gt 100 ] || j_fail "the close button is not drawn ($n pixels)"
n=$(j_count first "$tx" "$ty" 544 64 $BACK)
[ "$n" -gt 5000 ] || j_fail "the tools window shows no background ($n pixels)"
# The cut mode (column 2) with the mouse.
j_click $((tx + $(mode_x 2) + 14)) $((ty + 18))
j_move $((tx + 200)) $((ty + 200))
for i in $(seq 20); do
  j_grab cut
  [ "$(lit_modes cut)" = 2 ] && break
  sleep 0.5
done
[ "$(lit_modes cut)" = 2 ] || j_fail "after a click on the cut mode the lit buttons are '$(lit_modes cut)', not 2"
# The close button closes it; the Window menu's last item opens it again.
j_click $((tx + 531)) $((ty + 13))
j_wait_no_window '^Tools Window$' || j_fail "the close button left the tools window open"
j_grab closed
j_open_menu w
j_key t
j_wait_window '^Tools Window$' || j_fail "Window > Tools window did not open it (windows: $(j_windows))"
read -r ax ay _ _ <<<"$(j_window_rect '^Tools Window$')"
[ "$ax $ay" = "$tx $ty" ] || j_fail "reopened at $ax $ay, not where it was closed ($tx $ty)"
j_exit_through_menu || j_fail "File > Exit did not end the program"
[ "$J_STATUS" = 0 ] || j_fail "exit status $J_STATUS"
flags=$(tools_flags)
j_note "stored: ToolsFlags=$flags, rectangle $(ini_value ToolsWindowLeft) $(ini_value ToolsWindowTop) $(ini_value ToolsWindowRight) $(ini_value ToolsWindowBottom), MouseMode=$(ini_value MouseMode)"
[ $((flags & 1)) = 1 ] || j_fail "the exit with the tools window open stored ToolsFlags=$flags"
[ "$(ini_value ToolsWindowLeft) $(ini_value ToolsWindowTop)" = "$tx $ty" ] ||
  j_fail "the exit stored the place $(ini_value ToolsWindowLeft) $(ini_value ToolsWindowTop), not $tx $ty"
[ "$(ini_value ToolsWindowRight) $(ini_value ToolsWindowBottom)" = "$((tx + 544)) $((ty + 64))" ] ||
  j_fail "the exit stored the corner $(ini_value ToolsWindowRight) $(ini_value ToolsWindowBottom)"
[ "$(ini_value MouseMode)" = 4096 ] || j_fail "the cut mode chosen in the tools window was stored as MouseMode=$(ini_value MouseMode)"
# Another place in the settings: the next start opens it there, cut lit.
j_ini_set "$INI" Factors ToolsWindowLeft 600
j_ini_set "$INI" Factors ToolsWindowTop 500
j_ini_set "$INI" Factors ToolsWindowRight 1144
j_ini_set "$INI" Factors ToolsWindowBottom 564
j_start
j_wait_window '^Tools Window$' || j_fail "the start after an exit with it open shows no tools window"
j_settle 0.2 1
read -r tx ty _ _ <<<"$(j_window_rect '^Tools Window$')"
[ "$tx $ty" = "600 500" ] || j_fail "the tools window opened at $tx $ty, not at the stored 600 500"
j_grab again
[ "$(lit_modes again)" = 2 ] || j_fail "after the restart the lit mouse-mode buttons are '$(lit_modes again)', not the cut mode's 2"
# Closed with its close button before the exit: the next start shows none.
j_click $((tx + 531)) $((ty + 13))
j_wait_no_window '^Tools Window$' || j_fail "the close button left the tools window open"
j_exit_through_menu || j_fail "File > Exit did not end the program"
flags=$(tools_flags)
[ $((flags & 1)) = 0 ] || j_fail "the exit with the tools window closed stored ToolsFlags=$flags"
[ "$(ini_value ToolsWindowLeft) $(ini_value ToolsWindowTop)" = "600 500" ] ||
  j_fail "closing it lost its place: $(ini_value ToolsWindowLeft) $(ini_value ToolsWindowTop)"
j_start
sleep 3
[ -z "$(j_window_id '^Tools Window$')" ] || j_fail "the start after a run that closed it shows the tools window"
j_grab none
j_exit_through_menu || j_fail "File > Exit did not end the program"
j_note "took ${SECONDS} s"
j_pass
