#!/bin/sh
# wine_loopback_sign_in.sh SANDBOX WINE PREFIX HOST DLL SERVICE - a sign-in through the loopback
# listener of the DLL's uploader under Wine, against a sandbox with its proxy. The host
# (--loopback-sign-in) gets the start address, visits it and the listener's redirect address over
# Winsock as the browser would; this script plays the consent page's Allow from the Linux side and
# hands the host the address the browser lands on.
set -eu
sandbox=$1
wine=$2
prefix=$3
host=$4
dll=$5
service=$6
mode=proxy
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$sandbox_pid" "$host_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
host_pid=""
fail() {
  echo "$service loopback sign-in under Wine: $1"
  cat "$work/host.out"
  echo "sandbox requests:"
  cat "$work/sandbox.err"
  exit 1
}
. "$here/wine_sandbox.sh"

mkfifo "$work/landing"
"$here/wine-run.sh" "$prefix" "$wine" "$host" "$(windows_path "$dll")" "$service" \
  --loopback-sign-in <"$work/landing" >"$work/host.out" 2>&1 &
host_pid=$!
exec 3>"$work/landing"
await_line "$work/host.out" authorization "$host_pid"
value() { sed -n "s/^$1=//p" "$work/host.out" | tr -d '\r'; }
case $(value authorize_url) in
  http://127.0.0.1:*/sign-in) ;;
  *) fail "the start address is '$(value authorize_url)'" ;;
esac
[ "$(value loopback_only)" = 1 ] || fail "the listener is not reachable on 127.0.0.1 alone"
[ "$(value start_status)" = 302 ] || fail "the start address answered $(value start_status)"
dialog=$(value authorization)
landing=$(allowed_landing "$dialog") || fail "no consent page at '$dialog'"
echo "$landing" >&3
exec 3>&-
wait "$host_pid" || fail "host failed"
host_pid=""
cat "$work/host.out"

case $(value wrong_state) in
  "400 "*"Sign-in refused"*) ;;
  *) fail "a redirect with a wrong state was answered: $(value wrong_state)" ;;
esac
[ "$(value waiting)" = 0 ] || fail "a redirect with a wrong state ended the sign-in"
case $(value right_state) in
  "200 "*"Signed in: you can close this window"*) ;;
  *) fail "the service's redirect was answered: $(value right_state)" ;;
esac
case $(value second) in
  "200 "*) fail "a second redirect was answered: $(value second)" ;;
esac
[ "$(value redirect)" = 1 ] && [ "$(value signed_in)" = 1 ] || fail "not signed in with the first redirect's code"
[ "$(value fresh_listening)" = 1 ] || fail "a fresh sign-in does not listen"
[ "$(value after_release)" = 0 ] || fail "the listener still listens after the release"
[ "$(value done)" = 1 ] || fail "the host did not finish"
echo "$service loopback sign-in under Wine: refused a wrong state, signed in once, closed on release"
