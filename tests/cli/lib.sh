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

# Starts `onlineupload sandbox` (with the options given) and exports the settings it prints.
start_sandbox() {
  "$cli" sandbox "$@" >"$work/sandbox.out" 2>"$work/sandbox.err" &
  sandbox_pid=$!
  for _ in $(seq 1 300); do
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

# install_pinned PACKAGE_DIR INSTALL_DIR MODULE: the npm packages PACKAGE_DIR's package.json and
# package-lock.json pin, installed with `npm ci` into INSTALL_DIR unless it holds that lock and
# MODULE already. A client that cannot be installed fails the test.
install_pinned() {
  command -v node >/dev/null && command -v npm >/dev/null || fail "node and npm are needed"
  mkdir -p "$2"
  if ! cmp -s "$1/package-lock.json" "$2/package-lock.json" || [ ! -d "$2/node_modules/$3" ]; then
    cp "$1/package.json" "$1/package-lock.json" "$2/"
    (cd "$2" && npm ci --no-audit --no-fund >"$work/npm.log" 2>&1) ||
      fail "npm ci of the pinned $3 library failed: $(tail -5 "$work/npm.log")"
  fi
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

# sign_in SERVICE HOST WRITER: runs `login SERVICE` as a person at a browser would: waits for the
# printed address on HOST and lets WRITER (given the address) write the pasted lines; sets status.
sign_in() {
  mkfifo "$work/in"
  "$cli" login "$1" <"$work/in" >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>"$work/in"
  for _ in $(seq 1 300); do
    grep -q "https://$2/" "$work/err" && break
    sleep 0.1
  done
  address=$(grep -o "https://$2/[^ ]*" "$work/err" | head -n 1)
  [ -n "$address" ] || fail "login $1 printed no sign-in address: $(cat "$work/err")"
  "$3" "$address" >&3
  exec 3>&-
  set +e
  wait "$pid"
  status=$?
  set -e
  rm -f "$work/in"
}

# readme_block README HEADING N: the Nth code block (lines indented by four spaces, unindented)
# of the README's section whose heading line is HEADING, up to the next heading.
readme_block() {
  awk -v heading="$2" -v wanted="$3" '
    $0 == heading { inside = 1; next }
    inside && /^#/ { exit }
    inside && /^    / { if (!in_block) { block++; in_block = 1 } if (block == wanted) print substr($0, 5); next }
    { in_block = 0 }' "$1"
}

# readme_commands README HEADING N: that block as lines of a script for this build: the file in
# /tmp moved into $work, the `onlineupload` alias left out (the script defines onlineupload).
readme_commands() {
  readme_block "$@" | sed "s|/tmp/sandbox.env|$work/sandbox.env|g" | grep -v '^alias onlineupload='
}

# Runs the first terminal of the README's tour (the sandbox, what it prints kept in
# $work/sandbox.env) and takes the settings it prints.
start_tour_sandbox() {
  {
    echo 'onlineupload() { "$cli" "$@" & echo $! >"$work/sandbox.pid"; wait $!; }'
    readme_commands "$1" "## A tour of the command against the sandbox" 1
  } >"$work/terminal1.sh"
  grep -q '^onlineupload sandbox' "$work/terminal1.sh" || fail "the tour starts no sandbox"
  cli=$cli work=$work sh "$work/terminal1.sh" >/dev/null 2>"$work/sandbox.err" &
  for _ in $(seq 1 300); do
    grep -q '^# dashboard: ' "$work/sandbox.env" 2>/dev/null && break
    sleep 0.1
  done
  sandbox_pid=$(cat "$work/sandbox.pid" 2>/dev/null || true)
  grep -q '^# dashboard: ' "$work/sandbox.env" 2>/dev/null ||
    fail "the tour's sandbox printed nothing: $(cat "$work/sandbox.err")"
  . "$work/sandbox.env"
  dashboard=$(sed -n 's/^# dashboard: //p' "$work/sandbox.env")
}
