#!/usr/bin/env bash
# Sourced by test.sh: a private PulseAudio daemon with a null sink, a
# private session bus with its accessibility bus, and a private X display
# (VARELUNE_TEST_DISPLAY, for the tests that need Qt's bridge to that bus;
# Qt runs offscreen elsewhere), all in a runtime folder of their own;
# stopped on exit.
test_runtime=$(mktemp -d /tmp/varelune-test-XXXXXX)
export XDG_RUNTIME_DIR=$test_runtime
export PULSE_RUNTIME_PATH=$test_runtime/pulse
export PULSE_STATE_PATH=$test_runtime/pulse-state
export PULSE_SERVER=unix:$test_runtime/pulse/native
export QT_QPA_PLATFORM=offscreen

stop_test_services() {
  [[ -n ${pulse_pid:-} ]] && kill "$pulse_pid" 2>/dev/null
  [[ -n ${a11y_pid:-} ]] && kill "$a11y_pid" 2>/dev/null
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null
  [[ -n ${DBUS_SESSION_BUS_PID:-} ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$test_runtime"
}
trap stop_test_services EXIT

if command -v dbus-daemon >/dev/null; then
  bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info")
  DBUS_SESSION_BUS_PID=$(sed -n 2p <<<"$bus_info")
  # The accessibility bus of this session (its registry starts on demand).
  if [[ -x /usr/libexec/at-spi-bus-launcher ]]; then
    /usr/libexec/at-spi-bus-launcher >"$test_runtime/a11y.log" 2>&1 &
    a11y_pid=$!
  fi
fi

if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 >"$test_runtime/xvfb.display" \
    2>"$test_runtime/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $test_runtime/xvfb.display ]] && break
    sleep 0.05
  done
  [[ -s $test_runtime/xvfb.display ]] &&
    export VARELUNE_TEST_DISPLAY=:$(head -n1 "$test_runtime/xvfb.display")
fi

mkdir -p "$PULSE_RUNTIME_PATH"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --load="module-native-protocol-unix socket=$test_runtime/pulse/native auth-anonymous=1" \
  --load="module-null-sink sink_name=varelune_null" \
  --load="module-always-sink" >"$test_runtime/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start:"; cat "$test_runtime/pulse.log"; }
