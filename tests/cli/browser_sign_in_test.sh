#!/bin/sh
# browser_sign_in_test.sh CLI README - the README's sign-in with a browser: the tour's sandbox with
# its proxy, a Chromium profile and certificate store set up by the README's lines, and
# `onlineupload login youtube` given the title of the page that browser reached after choosing
# Allow. Chromium runs headless with the README's options; its pages stand for the person's clicks.
cli=$1
readme=$2
. "$(dirname "$0")/lib.sh"
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ] || ! command -v certutil >/dev/null; then
  echo "SKIPPED: chromium or certutil is not installed (scripts/install-deps.sh installs them)"
  exit 77
fi
start_tour_sandbox "$readme"

# The README's lines up to the browser's, then the browser's line as a page fetch.
readme_commands "$readme" "### Signing in with a browser against the sandbox" 1 >"$work/browser.sh"
browser_line=$(grep -n 'chromium ' "$work/browser.sh" | head -n 1)
[ -n "$browser_line" ] || fail "the README starts no browser"
head -n $((${browser_line%%:*} - 1)) "$work/browser.sh" >"$work/setup.sh"
start=$(echo "${browser_line#*:}" | sed 's/ *&* *\(#.*\)*$//' | sed "s|chromium |\"\$chromium\" |")
grep -q 'onlineupload login youtube' "$work/browser.sh" || fail "the README's browser signs in nowhere"
. "$work/setup.sh"
trap 'rm -rf "$browser"; cleanup' EXIT
no_sandbox=""
[ "$(id -u)" = 0 ] && no_sandbox="--no-sandbox"
page() {
  eval "timeout 60 env $start --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync $no_sandbox --dump-dom \"\$1\"" 2>"$work/chromium.err" ||
    fail "chromium failed on $1: $(tail -3 "$work/chromium.err")"
}

# Plays the person at that browser: opens the address, chooses the first Allow link and pastes
# the title of the page it leads to.
allow_in_browser() {
  consent=$(page "$1")
  link=$(echo "$consent" | grep -o 'id="allow[^"]*" href="[^"]*"' | head -n 1 |
    sed 's/.*href="//;s/"$//;s/&amp;/\&/g')
  [ -n "$link" ] || fail "the browser got no consent page: $consent"
  title=$(page "https://accounts.google.com$link" | sed -n 's/.*<title>\(.*\)<\/title>.*/\1/p')
  case $title in "Success code="*) ;; *) fail "the browser's result page is titled: $title" ;; esac
  echo "$title"
}

sign_in youtube accounts.google.com allow_in_browser
[ "$status" = 0 ] || fail "login with the browser's title: exit $status: $(cat "$work/err")"
grep -q '"youtube"' "$XDG_CONFIG_HOME/onlineupload/tokens.json" || fail "no YouTube sign-in stored"
echo "browser sign-in: Chromium through the sandbox's proxy, trusting its CA, signed in to YouTube"
