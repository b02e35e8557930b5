#!/usr/bin/env bash
# Starts the built program: a sound server for the user, the lookup control
# registered, then Media.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/sound-server.sh"
# Without a server Media shows its own start-up message about the audio device.
ensure_sound_server || true
program=${VARELUNE_BUILD_DIR:-$root/build}
[[ -x $program/regdiscora ]] && "$program/regdiscora" "$program/libDiscora.so"
exec "$program/Media" "$@"
