#!/usr/bin/env bash
# The Windows program under wine reports a bad file in the MessageBoxA box
# titled "An exception has occured!", its text naming the file (also on
# standard error); closing it ends the program with status 1. The cases
# are the table's in tests/reliability/error-box.sh that run on wine: one
# of each class of the Linux cases.
source "$VORLAN_E2E_HELPERS"
source "$VORLAN_RELIABILITY_HELPERS"
source "$(dirname "$0")/wine.sh"
source "$VORLAN_ERROR_BOX_HELPERS"

error_box_cases wine before after flight

echo "the Windows program reports bad files in its error box"
