#!/usr/bin/env bash
# Without a screen both programs give SDL's reason and fail.
# Usage: no_screen_test.sh BIN_FOLDER [EMULATOR...]
set -u

bin=$1
shift
for program in molvane molvane-desktop; do
    errors=$(SDL_VIDEODRIVER=none "$@" "$bin/$program" 2>&1 >/dev/null)
    status=$?
    echo "$program: status $status: $errors"
    [[ $status == 1 && $errors == "molvane: cannot open the screen: "?* ]] || exit 1
done
