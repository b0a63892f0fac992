# Helpers for recording the jet's sound through OpenAL Soft's wave writer
# and judging the recording; shared by the Linux and the Windows tests.
# Source it after harness/e2e.sh.
jet_sound_levels="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/SoundLevels.py"

# Writes alsoft.conf into the workspace: OpenAL Soft then plays into
# jet-recording.wav there instead of a sound card. Give the program
# ALSOFT_CONF=alsoft.conf (a path relative to the workspace serves on
# both platforms).
record_jet_sound() {
  printf '[general]\ndrivers = wave\n[wave]\nfile = jet-recording.wav\n' >alsoft.conf
}

# Judges the stretches idle, held (W held), released and muted (after M)
# of levels.txt, as SoundLevels.py printed them.
check_jet_levels() {
  cat levels.txt
  level() { awk -v n="$1" '$1 == n { print $2 }' levels.txt; }
  pitch() { awk -v n="$1" '$1 == n { print $3 }' levels.txt; }
  awk -v i="$(level idle)" 'BEGIN { exit !(i > 0.01) }' || fail "no idle hum"
  awk -v i="$(level idle)" -v h="$(level held)" 'BEGIN { exit !(h > 1.5 * i) }' || fail "W did not raise the level"
  awk -v i="$(pitch idle)" -v h="$(pitch held)" 'BEGIN { exit !(h > 1.5 * i) }' || fail "W did not raise the pitch"
  awk -v h="$(level held)" -v r="$(level released)" 'BEGIN { exit !(r < 0.6 * h) }' || fail "the level did not fall after W"
  awk -v i="$(pitch idle)" -v r="$(pitch released)" 'BEGIN { exit !(r < 1.1 * i) }' || fail "the pitch did not fall after W"
  awk -v i="$(level idle)" -v m="$(level muted)" 'BEGIN { exit !(m < 0.02 * i) }' || fail "M did not silence it"
}
