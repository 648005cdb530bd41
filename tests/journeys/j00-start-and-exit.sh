#!/usr/bin/env bash
# A first start with no settings: the main window comes up with its menu
# bar; File > Exit ends the program with 0 and leaves the program ini.
. "$(dirname "$0")/lib.sh"
j_start_x
j_fresh_home
rm -f "$RESTORIX_HOME/restorix.ini"
j_start
j_grab started
j_click 37 38
j_grab file-menu
j_key Up Return
j_wait_exit || j_fail "File > Exit did not end the program"
[ "$J_STATUS" = 0 ] || j_fail "exit status $J_STATUS"
[ -f "$RESTORIX_HOME/restorix.ini" ] || j_fail "no restorix.ini after the exit"
j_pass
