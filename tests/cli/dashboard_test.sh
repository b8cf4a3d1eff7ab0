#!/bin/sh
# dashboard_test.sh CLI SERVICES... - after `onlineupload demo --keep`, headless Chromium renders
# the dashboard: each uploaded video's title, service, player and watch link, and the request
# inspector's rows with the secrets masked; the watch link opens in a plain client.
cli=$1
shift
. "$(dirname "$0")/lib.sh"
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "SKIPPED: chromium is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

"$cli" demo --keep >"$work/demo.out" 2>"$work/demo.err" </dev/null &
demo_pid=$!
trap 'kill -INT $demo_pid 2>/dev/null; wait $demo_pid 2>/dev/null; cleanup' EXIT
for _ in $(seq 1 300); do
  grep -q 'keeps running' "$work/demo.out" 2>/dev/null && break
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended: $(cat "$work/demo.out" "$work/demo.err")"
  sleep 0.1
done
dashboard=$(sed -n 's/^dashboard: //p' "$work/demo.out")
[ -n "$dashboard" ] || fail "no dashboard address: $(cat "$work/demo.out")"

mkdir "$work/profile"
no_sandbox=""
[ "$(id -u)" = 0 ] && no_sandbox="--no-sandbox"
timeout 90 "$browser" --headless --disable-gpu --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --user-data-dir="$work/profile" $no_sandbox \
  --dump-dom "$dashboard" >"$work/dom.html" 2>"$work/chromium.err" ||
  fail "chromium failed: $(tail -5 "$work/chromium.err")"
grep -q '<link rel="stylesheet" href="/dashboard.css">' "$work/dom.html" || fail "no stylesheet"

for service in "$@"; do
  title=$(grep -o "<h3>onlineupload demo on [A-Za-z]*</h3>" "$work/dom.html" | grep -i "on $service<" || true)
  [ -n "$title" ] || fail "no video titled for $service in the rendered dashboard"
  grep -q "<article class=\"video\" data-service=\"$service\">" "$work/dom.html" || fail "no $service video card"
  grep -q "<video controls=\"\" preload=\"metadata\" src=\"/videos/$service/" "$work/dom.html" ||
    fail "no player for $service"
  watch=$(grep -o "<a class=\"watch\" href=\"/videos/$service/[^\"]*/watch\"" "$work/dom.html" |
    head -n 1 | sed 's/.*href="//;s/"$//')
  [ -n "$watch" ] || fail "no watch link for $service"
  code=$(curl -s -o "$work/watch.html" -w '%{http_code}' "${dashboard%/}$watch")
  [ "$code" = 200 ] || fail "the watch page $watch answers $code"
  grep -q "onlineupload demo on" "$work/watch.html" || fail "the watch page $watch shows no title"
  rows=$(grep -c "<tr class=\"request\" data-service=\"$service\">" "$work/dom.html" || true)
  [ "$rows" -ge 3 ] || fail "the inspector shows $rows requests for $service"
done
grep -q 'access_token=••••' "$work/dom.html" || fail "no masked token in the inspector"
! grep -Eq 'access_token=[A-Za-z0-9]{16}' "$work/dom.html" || fail "a token is shown in the clear"

curl -s -o "$work/filtered.html" "${dashboard}?service=$1"
grep -q "<tr class=\"request\" data-service=\"$1\">" "$work/filtered.html" || fail "the $1 filter shows nothing"
others=$(grep "<tr class=\"request\"" "$work/filtered.html" | grep -vc "data-service=\"$1\"" || true)
[ "$others" = 0 ] || fail "the filter for $1 lets $others other requests through"

kill -INT "$demo_pid"
set +e
wait "$demo_pid"
status=$?
set -e
trap cleanup EXIT
[ "$status" = 0 ] || fail "demo --keep ended with $status after Ctrl-C"
echo "dashboard in chromium: $* with titles, players, watch links and inspector rows"
