#!/bin/sh
# system_browser_login_test.sh CLI - `login` for a sign-in that ends at the uploader's loopback
# listener (Vimeo on today's API): the command prints the listener's start address, opens it with
# xdg-open and waits until the browser has come back to the listener. The xdg-open on PATH here is
# a browser made of curl that chooses Allow on the sandbox's consent page. Without a display
# nothing is opened, and Ctrl-C ends the wait.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox

mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<'BROWSER'
#!/bin/sh
set -eu
echo "$1" >"$BROWSER_LOG"
options="--cacert $ONLINEUPLOAD_CA_BUNDLE"
for entry in $(echo "$ONLINEUPLOAD_CONNECT_TO" | tr ',' ' '); do
  options="$options --connect-to $entry"
done
# The address an answer sends the browser on to.
next() { curl -s $options -o /dev/null -w '%{redirect_url}' "$1"; }
consent=$(next "$1")
origin=$(echo "$consent" | sed 's|^\(https*://[^/]*\).*|\1|')
allow=$(curl -s $options "$consent" | sed -n 's/.*id="allow[^"]*" href="\([^"]*\)".*/\1/p' |
  head -n 1 | sed 's/&amp;/\&/g')
back=$(next "$origin$allow")
echo "$back" >>"$BROWSER_LOG"
curl -s -o /dev/null "$back"
BROWSER
chmod +x "$work/bin/xdg-open"

export PATH="$work/bin:$PATH" DISPLAY=:99 BROWSER_LOG="$work/browser.log"
run --api current login vimeo
[ "$status" = 0 ] || fail "login vimeo ended with $status: $(cat "$work/err")"
grep -Eq '^  http://127\.0\.0\.1:[0-9]+/sign-in$' "$work/err" ||
  fail "login printed no listener address: $(cat "$work/err")"
opened=$(head -n 1 "$work/browser.log")
grep -qxF "  $opened" "$work/err" || fail "the browser was opened on $opened, not the printed address"
sed -n 2p "$work/browser.log" | grep -Eq '^http://127\.0\.0\.1:[0-9]+/.*[?&]code=' ||
  fail "the consent page did not lead back to the listener: $(cat "$work/browser.log")"
grep -q "^Signed in to Vimeo" "$work/out" || fail "login said: $(cat "$work/out")"

# No display: the address is printed, no browser is started, and the command waits until Ctrl-C.
rm -f "$work/browser.log"
unset DISPLAY
"$cli" --api current login vimeo >"$work/out" 2>"$work/err" </dev/null &
pid=$!
for _ in $(seq 1 300); do
  grep -Eq '^  http://127\.0\.0\.1:[0-9]+/sign-in$' "$work/err" && break
  sleep 0.1
done
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "login did not wait for the browser: $(cat "$work/err")"
kill -INT "$pid"
set +e
wait "$pid"
status=$?
set -e
[ "$status" = 130 ] || fail "exit $status after Ctrl-C: $(cat "$work/err")"
grep -q 'sign-in cancelled' "$work/err" || fail "no word of the cancellation: $(cat "$work/err")"
[ ! -e "$work/browser.log" ] || fail "a browser was started without a display"
echo "login: the system browser came back to the listener and the command saw it; Ctrl-C ends the wait"
