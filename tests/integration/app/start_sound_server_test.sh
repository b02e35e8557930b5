#!/usr/bin/env bash
# The start command where no sound server answers (and XDG_RUNTIME_DIR is
# unset): it starts the user's own daemon and Media reaches it. Where a server
# answers, it starts none.
set -uo pipefail
root=$1
work=$(mktemp -d)
media=
runtime=$work/tmp/varelune-runtime-$(id -u)

# A fresh user session without a desktop: no sound server, bus or runtime folder.
session=(env -u XDG_RUNTIME_DIR -u PULSE_SERVER -u PULSE_RUNTIME_PATH -u PULSE_STATE_PATH
  -u DBUS_SESSION_BUS_ADDRESS
  HOME="$work/home" TMPDIR="$work/tmp" VARELUNE_COM_REGISTRY="$work/registry.reg")
in_session() { "${session[@]}" "$@"; }
# What a client of the daemon that start.sh set up sees.
runtime_pactl() { in_session env XDG_RUNTIME_DIR="$runtime" pactl "$@"; }
cleanup() {
  [[ -n $media ]] && kill "$media" 2>/dev/null
  in_session env XDG_RUNTIME_DIR="$runtime" pulseaudio --kill 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$work"/out* "$runtime"/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }
mkdir -p "$work/home" "$work/tmp"

# Media is up on the sound server when its connection shows among the clients.
wait_for_client() {  # pid, then the pactl to ask
  for _ in $(seq 300); do
    "$2" list clients 2>/dev/null |
      grep "application.process.id = \"$1\"" >/dev/null && return 0  # reads all: no SIGPIPE
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
# Daemons of this test's user session only (other PulseAudio daemons may come and go).
daemons() {
  local n=0 pid
  for pid in $(pgrep -x pulseaudio); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -x "HOME=$work/home" >/dev/null && n=$((n + 1))
  done
  echo "$n"
}

# 1. Nothing answers.
in_session pactl info >/dev/null 2>&1 && fail "a sound server answers before the test"
"${session[@]}" "$root/scripts/start.sh" >"$work/out1" 2>&1 &  # $! is Media itself
media=$!
wait_for_client "$media" runtime_pactl || fail "Media did not reach a sound server"
grep -q "started your own PulseAudio daemon" "$work/out1" || fail "no line says a daemon was started"
kill "$media"; wait "$media" 2>/dev/null; media=
runtime_pactl info >/dev/null 2>&1 ||
  fail "the daemon did not go on serving after Media ended"
echo "ok: no server -> own daemon started, Media connected, daemon kept"

# 2. The daemon of case 1 answers: a second run starts none.
before=$(daemons)
"${session[@]}" "$root/scripts/start.sh" >"$work/out2" 2>&1 &
media=$!
wait_for_client "$media" runtime_pactl || fail "second run: Media did not reach the running server"
grep -q "started your own" "$work/out2" && fail "second run started another daemon"
[[ $(daemons) -eq $before ]] || fail "second run: daemon count changed"
kill "$media"; wait "$media" 2>/dev/null; media=
echo "ok: server answering -> none started"

# 3. A server given by the environment (as a desktop's would be) stays in charge.
if [[ -n ${PULSE_SERVER:-} ]] && pactl info >/dev/null 2>&1; then
  before=$(daemons)
  env HOME="$work/home" TMPDIR="$work/tmp" VARELUNE_COM_REGISTRY="$work/registry.reg" \
    "$root/scripts/start.sh" >"$work/out3" 2>&1 &
  media=$!
  wait_for_client "$media" pactl || fail "Media did not use the session's server"
  grep -q "started your own" "$work/out3" && fail "a daemon was started beside the session's server"
  [[ $(daemons) -eq $before ]] || fail "daemon count changed beside the session's server"
  echo "ok: the session's server used"
fi
