#!/usr/bin/env bash
# The run command in a session without a screen it can reach says so and ends
# with Media's status for it before it installs or builds anything; with a
# screen (or a platform or screen given to Qt) it goes on. Run on a copy of
# the command whose installing, building and starting steps only record that
# they ran.
set -uo pipefail
root=$1
work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; cat "$work/out"; failures=$((failures + 1)); }

mkdir -p "$work/checkout/scripts"
cp "$root/scripts/run.sh" "$root/scripts/graphical-session.sh" "$work/checkout/scripts/"
for step in install-deps build start; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n' "$step" "$work/steps" \
    >"$work/checkout/scripts/$step.sh"
  chmod +x "$work/checkout/scripts/$step.sh"
done

# $1: the case, $2: the expected status; then the environment and "--" and
# the arguments.
run_case() {
  local name=$1 expected=$2
  shift 2
  local environment=()
  while [[ $1 != -- ]]; do environment+=("$1"); shift; done
  shift
  rm -f "$work/steps"
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM "${environment[@]}" \
    bash "$work/checkout/scripts/run.sh" "$@" >"$work/out" 2>&1
  local status=$?
  if [[ $status != "$expected" ]]; then
    fail "$name: status $status, not $expected"
  elif [[ $expected == 2 ]]; then
    grep -q "Media needs a graphical session" "$work/out" || fail "$name: no message"
    [[ -e $work/steps ]] && fail "$name: ran $(tr '\n' ' ' <"$work/steps")"
  elif [[ $(cat "$work/steps") != "install-deps "*"build "*"start $*" ]]; then
    fail "$name: the steps were $(tr '\n' ' ' <"$work/steps")"
  fi
}

silent=:4093
run_case NothingSet 2 --
run_case EmptyDisplay 2 DISPLAY= --
run_case SilentXServer 2 DISPLAY=$silent --
run_case SilentXServerOverTcp 2 DISPLAY=127.0.0.1$silent --
run_case SilentWayland 2 WAYLAND_DISPLAY=none-here XDG_RUNTIME_DIR="$work" --
run_case XcbWithoutDisplay 2 QT_QPA_PLATFORM=xcb --
# Given to Qt itself: Media tells once it is built.
run_case DisplayArgument 0 -- -display $silent
run_case PlatformArgument 0 -- -platform offscreen
run_case PlatformWithoutServer 0 QT_QPA_PLATFORM=offscreen --

Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 600); do
  [[ -s $work/display ]] && break
  sleep 0.2
done
if [[ -s $work/display ]]; then
  run_case XServer 0 DISPLAY=:$(head -n1 "$work/display") --
  run_case XServerWithArguments 0 DISPLAY=:$(head -n1 "$work/display") -- a.wav
else
  fail "Xvfb did not start"
fi

# A compositor's socket: something that listens is enough here.
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(8)
open(sys.argv[1] + ".ready", "w").close()
time.sleep(600)' "$work/wayland-9" &
listener=$!
for _ in $(seq 300); do
  [[ -e $work/wayland-9.ready ]] && break
  sleep 0.1
done
run_case Wayland 0 WAYLAND_DISPLAY=wayland-9 XDG_RUNTIME_DIR="$work" --
run_case WaylandByPath 0 WAYLAND_DISPLAY="$work/wayland-9" --
kill "$listener" 2>/dev/null

[[ $failures == 0 ]] && echo "every case passed"
exit $((failures > 0))
