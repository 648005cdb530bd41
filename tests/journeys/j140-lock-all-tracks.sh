#!/usr/bin/env bash
# Edit > Tracks > "Lock all" locks every track but the current one. On a
# new arrangement of two tones (1 kHz on track 1, 3 kHz on track 2, the
# second the current track after its import), "Lock all" lights track 1's
# lock switch and leaves track 2's dark; Ctrl+Z opens track 1 again and
# Ctrl+Y locks it. "Lock all" once more opens every other track, a third
# time locks them again. Saved with Ctrl+S, the file holds track 1's
# record with the lock bit and track 2's without (od); opened again after
# File > Exit, the arrangement shows track 1 locked and track 2 open.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/dialog_steps.sh"
j_start_x
j_fresh_home
d_two_tones
vip=$J_FILES/locked.VIP
j_start
d_two_tone_arrangement
# The lock switches ("L") of the two track headers; a locked one is orange.
ORANGE=224,128,32
lock1() { echo 64 145 20 20; }
lock2() { echo 64 384 20 20; }
lit() { [ "$(j_count "$1" $($2) "$ORANGE")" -gt 40 ]; }
# Grabs until track 1's switch shows `$2` (lit or dark); track 2's must
# stay dark.
shows() {
  local i
  for i in $(seq $((J_WAIT * 2))); do
    j_grab "$1"
    if [ "$2" = lit ]; then lit "$1" lock1 && break; else lit "$1" lock1 || break; fi
    sleep 0.5
  done
  if [ "$2" = lit ]; then lit "$1" lock1 || j_fail "$3: track 1's lock switch is not lit"; fi
  if [ "$2" = dark ]; then ! lit "$1" lock1 || j_fail "$3: track 1's lock switch is still lit"; fi
  ! lit "$1" lock2 || j_fail "$3: the current track 2 was locked"
}
# Edit > Tracks > "Lock all": the Tracks submenu by its letter, the item
# 21 rows below its first.
lock_all() {
  j_move 1100 700
  j_open_menu e
  j_key s
  j_key $(printf 'Down %.0s' $(seq 21)) Return
  j_wait_no_popup || j_fail "the Edit menu stayed"
  j_move 1100 700
}
j_move 1100 700
sleep 0.5
j_grab before
! lit before lock1 && ! lit before lock2 || j_fail "a track is locked before any command"
lock_all
shows locked lit "Lock all"
j_key ctrl+z
shows undone dark "Ctrl+Z"
j_key ctrl+y
shows redone lit "Ctrl+Y"
lock_all
shows opened dark "Lock all over locked tracks"
lock_all
shows relocked lit "Lock all again"
d_save_exit_reopen "$vip" 'locked'
# The file as od reads it: the flag word at offset 40 of each track's
# "trci" record, the lock its bit 0x40.
words=$(grep -obUa trci "$vip" | cut -d: -f1 | while read -r at; do od -An -tu4 -j $((at + 48)) -N4 "$vip"; done | tr -s ' \n' ' ')
read -r w1 w2 _ <<<"$words"
j_note "track words in the file: $words"
[ -n "${w2:-}" ] || j_fail "the saved file holds no two track records"
[ $((w1 & 0x40)) -ne 0 ] || j_fail "the saved file has track 1 open (word $w1)"
[ $((w2 & 0x40)) -eq 0 ] || j_fail "the saved file has track 2 locked (word $w2)"
j_move 1100 700
shows reopened lit "the reopened arrangement"
j_note "took ${SECONDS} s"
j_pass
