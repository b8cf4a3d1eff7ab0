# lib.sh - shared by the command's end-to-end tests: a sandbox process, a private configuration
# directory, and small checks. Sourced with $cli set to the onlineupload program.
set -eu

work=$(mktemp -d)
sandbox_pid=""
cleanup() {
  [ -n "$sandbox_pid" ] && kill "$sandbox_pid" 2>/dev/null && wait "$sandbox_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts `onlineupload sandbox` and exports the settings it prints.
start_sandbox() {
  "$cli" sandbox >"$work/sandbox.out" 2>"$work/sandbox.err" &
  sandbox_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^# dashboard: ' "$work/sandbox.out" 2>/dev/null && break
    sleep 0.1
  done
  ONLINEUPLOAD_CONNECT_TO=$(sed -n 's/^export ONLINEUPLOAD_CONNECT_TO=//p' "$work/sandbox.out")
  ONLINEUPLOAD_CA_BUNDLE=$(sed -n 's/^export ONLINEUPLOAD_CA_BUNDLE=//p' "$work/sandbox.out")
  dashboard=$(sed -n 's/^# dashboard: //p' "$work/sandbox.out")
  [ -n "$ONLINEUPLOAD_CONNECT_TO" ] && [ -f "$ONLINEUPLOAD_CA_BUNDLE" ] ||
    fail "the sandbox printed no settings: $(cat "$work/sandbox.out" "$work/sandbox.err")"
  export ONLINEUPLOAD_CONNECT_TO ONLINEUPLOAD_CA_BUNDLE
}

# Number of videos the sandbox holds (of one service when given).
video_count() {
  curl -s "${dashboard}videos.json" | tr '{' '\n' | grep -c "\"service\":\"${1:-[a-z]*}\"" || true
}

# Skips (ctest SKIP_RETURN_CODE 77) when the service's emulation is not in this tree yet.
require_landed() {
  if [ "$2" != 1 ]; then
    echo "SKIPPED: the $1 uploader and sandbox service are not in this tree yet"
    exit 77
  fi
}

# Runs the command, keeping stdout, stderr and the exit code.
run() {
  set +e
  "$cli" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
  set -e
}
