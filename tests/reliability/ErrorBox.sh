#!/usr/bin/env bash
# An error while the flight window has the input devices: the error box
# must take the keyboard and the mouse, as any box before the flight does.
# The flight's cases of the table in error-box.sh: each breaks a file read
# only once the flight shows and closes the box the way its row says.
source "$VORLAN_HARNESS_DIR/e2e.sh"
source "$(dirname "$0")/reliability.sh"
source "$(dirname "$0")/error-box.sh"

error_box_cases linux flight

echo "every error box closed with a key and with a click"
