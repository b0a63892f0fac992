#!/usr/bin/env bash
# What the real program does to the user's files: a whole flight leaves
# every file as it was but its log and ogre.cfg (rewritten on Accept), an
# earlier screenshot included; a read-only ogre.cfg does not stop it.
# (The framework's own screenshots never overwrite an earlier one: see the
# listener's screenshot table.)
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"

# Flies a moment and ends the flight with Escape: status 0, nothing reported.
fly_and_quit() {
  answer_dialog accept
  wait_flying
  xdotool keydown w; sleep 1
  xdotool key Print; sleep 0.5
  xdotool keyup w key Escape
  expect_clean_exit "Escape"
}

echo "== A flight writes nothing but Ogre.log and ogre.cfg"
e2e_workspace files
echo "a screenshot of an earlier run" >screenshot_1.png
before=$(snapshot)
start_program
fly_and_quit
changed=$(diff <(echo "$before") <(snapshot) | grep '^[<>]' | awk '{ print $3 }' | sort -u)
[ -z "$(echo "$changed" | grep -vx './ogre.cfg')" ] || fail "files written besides Ogre.log and ogre.cfg: $changed"
[ -s Ogre.log ] || fail "no Ogre.log"

echo "== A read-only ogre.cfg: the program still starts and flies, and ogre.cfg stays as it was"
e2e_workspace files
if [ "$(id -u)" -ne 0 ]; then
  chmod a-w ogre.cfg
  read_only=(./VorlanDemo)
else
  # The file permissions do not hold root back; a read-only mount does.
  unshare -m true 2>/dev/null || fail "cannot make ogre.cfg read-only for root: unshare -m is not permitted"
  read_only=(unshare -m sh -c 'mount --bind ogre.cfg ogre.cfg && mount -o remount,bind,ro ogre.cfg && exec ./VorlanDemo')
fi
before=$(snapshot)
start_program "${read_only[@]}"
fly_and_quit
[ "$(snapshot)" = "$before" ] || fail "files changed"
grep -q "ogre.cfg not saved" Ogre.log || fail "the failed save of ogre.cfg is not in the log"

echo "all file cases passed"
