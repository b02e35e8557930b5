#!/usr/bin/env bash
# Sourced by run.sh: whether Media can reach a screen, told before anything
# is installed or built. The rule is Media's own (app/displaycheck.cpp):
# DISPLAY or WAYLAND_DISPLAY names a server that answers, or Qt is given a
# platform or a screen itself (-platform, -display, a QT_QPA_PLATFORM that
# needs no server). Where it cannot tell, it lets Media find out.

# True when something listens on the Unix socket `$1` (a leading @ for
# Linux's abstract names).
unix_socket_answers() {
  if command -v python3 >/dev/null; then
    python3 - "$1" <<'PY' 2>/dev/null
import socket, sys
name = sys.argv[1]
address = "\0" + name[1:] if name.startswith("@") else name
with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
    s.settimeout(5)
    s.connect(address)
PY
    return
  fi
  # Without Python: a listening socket is in the kernel's table.
  [[ $1 == @* ]] && { grep -qF " $1" /proc/net/unix 2>/dev/null; return; }
  [[ -S $1 ]] && grep -qF " $1" /proc/net/unix 2>/dev/null
}

tcp_port_answers() {
  timeout 5 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$1" "$2" 2>/dev/null
}

# DISPLAY's forms: [protocol/][host]:number[.screen], or a socket's path.
x_server_answers() {
  local display=$1
  [[ $display == /* ]] && { unix_socket_answers "${display%%:*}"; return; }
  local protocol='' rest=$display
  if [[ $rest == */* ]]; then
    protocol=${rest%%/*}
    rest=${rest#*/}
  fi
  local host=${rest%:*} number=${rest##*:}
  number=${number%%.*}
  [[ $number =~ ^[0-9]+$ ]] || return 0 # a form not known here: Media tells
  if [[ -z $host || $host == unix || $protocol == unix ]]; then
    unix_socket_answers "@/tmp/.X11-unix/X$number" && return 0
    unix_socket_answers "/tmp/.X11-unix/X$number" && return 0
    [[ $protocol == unix || $host == unix ]] && return 1
    host=localhost
  fi
  tcp_port_answers "$host" $((6000 + number))
}

wayland_compositor_answers() {
  [[ -n ${WAYLAND_SOCKET:-} ]] && return 0
  local path=$1
  if [[ $path != /* ]]; then
    [[ -n ${XDG_RUNTIME_DIR:-} ]] || return 1
    path=$XDG_RUNTIME_DIR/$path
  fi
  unix_socket_answers "$path"
}

# Prints why Media could not show its windows and fails; succeeds silently
# when it can, or may. Takes Media's arguments.
graphical_session_check() {
  local argument
  for argument in "$@"; do
    case $argument in
      -platform | --platform | -display | --display) return 0 ;;
    esac
  done
  local platform
  IFS=';' read -r -a platforms <<<"${QT_QPA_PLATFORM:-}"
  for platform in "${platforms[@]}"; do
    case ${platform%%:*} in
      xcb* | wayland* | '') ;;
      *) return 0 ;;
    esac
  done
  local display=${DISPLAY:-} wayland=${WAYLAND_DISPLAY:-}
  if [[ -z $display && -z $wayland ]]; then
    echo "Media needs a graphical session to show its windows, and this one has none:" \
      "neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set." >&2
  else
    local silent=()
    if [[ -n $display ]]; then
      x_server_answers "$display" && return 0
      silent+=("no X server answers at DISPLAY $display")
    fi
    if [[ -n $wayland ]]; then
      wayland_compositor_answers "$wayland" && return 0
      silent+=("no Wayland compositor answers at WAYLAND_DISPLAY $wayland")
    fi
    local joined
    joined=$(printf '%s; ' "${silent[@]}")
    echo "Media needs a graphical session to show its windows, and none of the servers named" \
      "answers: ${joined%; }." >&2
  fi
  echo "Start it from a terminal of your desktop, or set DISPLAY to an X server (for example" \
    "one started with Xvfb). Nothing was installed or built." >&2
  return 1
}
