#!/bin/sh
# facebook_client_test.sh CLI CLIENTS WORK - the fb Graph API client from npm, pinned by
# CLIENTS/facebook/package-lock.json and installed with `npm ci` into WORK, against a sandbox
# process reached through its proxy: every call it makes must succeed, and the sandbox must hold
# the file, title and description it sent on the Page it chose. A client that cannot be installed
# fails the test.
cli=$1
clients=$2
install=$3/facebook-client
. "$(dirname "$0")/../cli/lib.sh"

install_pinned "$clients/facebook" "$install" fb

start_sandbox --proxy-port 0
for _ in $(seq 1 100); do
  grep -q '^# proxy on ' "$work/sandbox.out" && break
  sleep 0.1
done
proxy=$(sed -n 's/^# proxy on \([0-9.:]*\) .*/\1/p' "$work/sandbox.out")
app=$(sed -n 's/^# facebook: application id \([0-9]*\),.*/\1/p' "$work/sandbox.out")
secret=$(sed -n 's/^# facebook: application id .*, secret \([0-9a-f]*\)$/\1/p' "$work/sandbox.out")
[ -n "$proxy" ] && [ -n "$app" ] && [ -n "$secret" ] ||
  fail "the sandbox printed no proxy or application: $(cat "$work/sandbox.out")"

head -c 1048583 /dev/urandom >"$work/clip.mp4"
title="fb client's clip \"$$\" & 100%"
set +e
NODE_PATH="$install/node_modules" NODE_EXTRA_CA_CERTS="$ONLINEUPLOAD_CA_BUNDLE" \
  node "$clients/facebook/facebook_client_check.js" "$app" "$secret" "http://$proxy" \
  "$work/clip.mp4" "$title" "made by fb" >"$work/node.out" 2>"$work/node.err"
status=$?
set -e
[ "$status" = 0 ] || fail "the fb client failed: $(cat "$work/node.err")"
read -r page id <"$work/node.out"
stored=$(curl -s "${dashboard}videos.json" | tr '{' '\n' | grep "\"id\":\"$id\"") ||
  fail "the sandbox holds no video $id"
echo "$stored" | grep -q "\"account\":\"$page\"" || fail "not the Page's video: $stored"
curl -s "${dashboard}videos.json" | grep -q '"generation":"current"' ||
  fail "not through today's API: $(curl -s "${dashboard}videos.json")"
echo "$stored" | grep -qF "\"title\":\"fb client's clip \\\"$$\\\" & 100%\"" ||
  fail "the title did not arrive as sent: $stored"
file=$(echo "$stored" | sed -n 's/.*"file":"\([^"]*\)".*/\1/p')
cmp -s "$file" "$work/clip.mp4" || fail "the stored bytes differ from the file ($file)"
echo PASS
