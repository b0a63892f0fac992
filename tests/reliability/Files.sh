#!/usr/bin/env bash
# What the real program does to the user's files: a whole flight leaves
# every file as it was but its log and ogre.cfg (rewritten on Accept), an
# earlier screenshot included; a read-only ogre.cfg does not stop it; links
# in the place of ogre.cfg or Ogre.log are replaced, never written through;
# a file-size limit makes writes fail, not the program, and a log that
# cannot be written is reported once.
# (The framework's own screenshots never overwrite an earlier one: see the
# listener's screenshot table.)
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"

# The files changed since a snapshot, one a line. Print takes a screenshot:
# a new file, never in place of an earlier one, so new ones do not count.
changes_since() {
  diff <(echo "$1") <(snapshot) | grep '^[<>]' | grep -v '^> .* \./screenshot_[0-9]*\.png$' |
    awk '{ print $3 }' | sort -u
}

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
changed=$(changes_since "$before")
[ -z "$(echo "$changed" | grep -vx './ogre.cfg')" ] || fail "files written besides Ogre.log, ogre.cfg and a new screenshot: $changed"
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
[ -z "$(changes_since "$before")" ] || fail "files changed: $(changes_since "$before")"
grep -q "ogre.cfg not saved" Ogre.log || fail "the failed save of ogre.cfg is not in the log"
# The reason is the system's, never lost on the way ("Success").
reason=$(grep "ogre.cfg not saved" Ogre.log)
grep -q "Success" <<<"$reason" && fail "the reason the save failed is lost: $reason"
grep -Eq "read-only|Device or resource busy|Read-only file system" <<<"$reason" ||
  fail "the failed save does not say why: $reason"

echo "== ogre.cfg and Ogre.log as links to files elsewhere: each is replaced by a file of its own, the files elsewhere stay"
e2e_workspace files
elsewhere="$VORLAN_TEST_WORK_DIR/elsewhere-$$"
mkdir -p "$elsewhere"
cp ogre.cfg "$elsewhere/settings.cfg"
echo "a log of something else" >"$elsewhere/other.log"
rm ogre.cfg
ln -s "$elsewhere/settings.cfg" ogre.cfg
ln -s "$elsewhere/other.log" Ogre.log
kept=$(cd "$elsewhere" && md5sum settings.cfg other.log)
start_program
fly_and_quit
[ "$(cd "$elsewhere" && md5sum settings.cfg other.log)" = "$kept" ] || fail "a file elsewhere was written through a link"
[ -L ogre.cfg ] && fail "ogre.cfg is still a link"
[ -L Ogre.log ] && fail "Ogre.log is still a link"
grep -q "^Render System=" ogre.cfg || fail "ogre.cfg holds no settings: $(cat ogre.cfg)"
grep -q "Ogre.log was a link" Ogre.log || fail "the replaced link is not in the log"
rm -rf "$elsewhere"

# Exactly one warning that Ogre.log could not be written, giving REASON,
# in err.txt: the log cannot take it itself.
one_log_warning() {
  sleep 0.5   # standard error may pass through a reader of its own
  [ "$(grep -c "Ogre.log could not be written ($1)" err.txt)" -eq 1 ] ||
    fail "not one warning that Ogre.log could not be written ($1): $(cat err.txt)"
}

echo "== A file-size limit: writes beyond it fail, but the program flies and ends without a signal; ogre.cfg is whole"
e2e_workspace files
cp ogre.cfg "$VORLAN_TEST_WORK_DIR/ogre.cfg.$$"
# No file may grow at all: the log and standard output stay empty, so the
# flight is ended by pressing Escape until the program takes it. Standard
# error passes through a reader started before the limit, so that the
# warning about the log reaches err.txt.
start_program bash -c 'exec 2> >(exec cat >&2); ulimit -f 0; exec ./VorlanDemo'
answer_dialog accept
wait_for_window "OGRE Render Window" 120 >/dev/null || fail "no render window"
for i in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || break
  xdotool key Escape
  sleep 2
done
expect_exit 0 "Escape under a file-size limit"
cmp -s ogre.cfg "$VORLAN_TEST_WORK_DIR/ogre.cfg.$$" || fail "ogre.cfg changed although it could not be written: $(cat ogre.cfg)"
rm -f "$VORLAN_TEST_WORK_DIR/ogre.cfg.$$"
one_log_warning "File too large"

echo "== A full disk under Ogre.log: it flies and ends cleanly, one warning says the log was cut short"
e2e_workspace files
# A 4 KB file system of its own mounted over Ogre.log: the log fills it
# early in the start-up.
small="$VORLAN_TEST_WORK_DIR/small-disk-$$"
mkdir -p "$small"
touch Ogre.log
if [ "$(id -u)" -eq 0 ]; then private_mounts=(unshare -m); else private_mounts=(unshare -Urm); fi
"${private_mounts[@]}" true 2>/dev/null || fail "cannot mount a small file system: ${private_mounts[*]} is not permitted"
start_program "${private_mounts[@]}" sh -c "mount -t tmpfs -o size=4k tmpfs '$small' && touch '$small/Ogre.log' &&
  mount --bind '$small/Ogre.log' Ogre.log && exec ./VorlanDemo"
answer_dialog accept
for i in $(seq 1 1200); do
  is_flying out.txt && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it flew: $(tail -n 20 err.txt)"
  sleep 0.1
done
xdotool key Escape
expect_clean_exit "Escape with a full disk under the log"
one_log_warning "No space left on device"
rm -rf "$small"

echo "== A saved video mode no window can have: the dialog offers one it lists, and Accept saves that"
e2e_workspace files
sed -i 's/^Video Mode=.*/Video Mode=0 x 0/' ogre.cfg
start_program
fly_and_quit
grep -q '^Video Mode=0 x 0' ogre.cfg && fail "the unusable video mode is still in ogre.cfg"
grep -q "^Video Mode=[0-9]" ogre.cfg || fail "ogre.cfg holds no video mode: $(cat ogre.cfg)"
grep -q "Video Mode '0 x 0' cannot be used" Ogre.log || fail "the replaced video mode is not in the log"

echo "all file cases passed"
