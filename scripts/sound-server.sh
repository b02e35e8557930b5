#!/usr/bin/env bash
# Sourced by start.sh: makes sure a sound server answers for this user. Where
# none does (no desktop session), the user's own PulseAudio daemon is started
# and left running for later runs, as a desktop's would be.

ensure_sound_server() {
  pactl info >/dev/null 2>&1 && return 0

  if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    # Fixed per user, so that the next run finds the daemon started now.
    XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/varelune-runtime-$(id -u)
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    if [[ ! -O $XDG_RUNTIME_DIR ]]; then
      echo "The runtime folder $XDG_RUNTIME_DIR belongs to another user." >&2
      return 1
    fi
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
    pactl info >/dev/null 2>&1 && return 0
  fi

  if ! command -v pulseaudio >/dev/null; then
    echo "No sound server answers and PulseAudio is not installed." >&2
    return 1
  fi
  echo "No sound server answered: started your own PulseAudio daemon (runtime folder $XDG_RUNTIME_DIR)."
  local log=$XDG_RUNTIME_DIR/varelune-pulse.log
  pulseaudio --start --exit-idle-time=-1 --log-target="newfile:$log" >/dev/null 2>&1 || true
  for _ in $(seq 300); do  # a loaded machine can take seconds
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "PulseAudio did not start; its log: $log" >&2
  return 1
}
