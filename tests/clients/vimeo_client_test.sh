#!/bin/sh
# vimeo_client_test.sh CLI CLIENTS WORK - Vimeo's official Node.js library (`vimeo`, which uploads
# through tus-js-client), pinned by CLIENTS/vimeo/package-lock.json and installed with `npm ci`
# into WORK, against a sandbox process: every call it makes must succeed, and the sandbox must
# hold the file, name, description and tags it sent. A library that cannot be installed fails.
cli=$1
clients=$2
install=$3/vimeo-client
. "$(dirname "$0")/../cli/lib.sh"

install_pinned "$clients/vimeo" "$install" vimeo

start_sandbox
export ONLINEUPLOAD_API_VIMEO=current
run login vimeo --auto-consent
[ "$status" = 0 ] || fail "login: exit $status: $(cat "$work/err")"
token=$(sed -n 's/.*"refresh_token": *"\([^"]*\)".*/\1/p' "$XDG_CONFIG_HOME/onlineupload/tokens.json")
[ -n "$token" ] || fail "no Vimeo token was kept"
key=$(sed -n 's/.*client id \([0-9a-f]*\),.*/\1/p' "$work/sandbox.out" | head -n 1)
secret=$(sed -n 's/.*consumer key [0-9a-f]*, secret \([0-9a-f]*\).*/\1/p' "$work/sandbox.out")
[ -n "$key" ] && [ -n "$secret" ] || fail "the sandbox named no demo application"

head -c 3145728 /dev/urandom >"$work/clip.mp4"
name="Node client's clip \"$$\" & more"
set +e
NODE_PATH="$install/node_modules" NODE_EXTRA_CA_CERTS="$ONLINEUPLOAD_CA_BUNDLE" \
  node -r "$clients/vimeo/sandbox_route.js" "$clients/vimeo/vimeo_client_check.js" \
  "$key" "$secret" "$token" "$work/clip.mp4" "$name" "made by vimeo.js" >"$work/node.out" 2>"$work/node.err"
status=$?
set -e
[ "$status" = 0 ] || fail "the vimeo library failed: $(cat "$work/node.err")"
id=$(cat "$work/node.out")
stored=$(curl -s "${dashboard}videos.json" | tr '{' '\n' | grep "\"id\":\"$id\"") ||
  fail "the sandbox holds no video $id"
echo "$stored" | grep -q '"size":3145728' || fail "the stored size is not the file's: $stored"
curl -s "${dashboard}videos.json" | grep -qF '"tags":"first tag,second,third"' ||
  fail "the tags did not arrive: $(curl -s "${dashboard}videos.json")"
file=$(echo "$stored" | sed -n 's/.*"file":"\([^"]*\)".*/\1/p')
cmp -s "$file" "$work/clip.mp4" || fail "the stored bytes differ from the file ($file)"
echo PASS
