#!/bin/sh
# wine_flow.sh SANDBOX WINE PREFIX HOST DLL SERVICE [proxy|direct [CLIP]] - one service's flow
# through the Windows host under Wine against a sandbox, uploading a file named CLIP (clip.mp4), on
# the API generation ONLINEUPLOAD_API names (classic when unset). The
# sandbox's CA goes into the prefix's root store (a generated .reg file); in proxy mode (the
# default) the sandbox's proxy goes into the prefix's Internet Settings, in direct mode (run by
# wine_direct.sh inside a private network namespace) the sandbox listens on ports 443 and 80 and a
# hosts file sends the service names to it. The host prints the consent page's address, this script
# follows the consent page from the Linux side and hands the resulting address (or page title) to
# the host, which then reads limits and categories, creates a playlist, uploads a file with progress
# events, reads the video's address and puts the video in the playlist.
set -eu
sandbox=$1
wine=$2
prefix=$3
host=$4
dll=$5
service=$6
mode=${7:-proxy}
clip=${8:-clip.mp4}  # the uploaded file's name
api=${ONLINEUPLOAD_API:-classic}  # the generation the DLL's create export chooses
# The direct mode binds a hosts file over /etc/hosts: only inside wine_direct.sh's namespace.
if [ "$mode" = direct ] && [ "${ONLINEUPLOAD_IN_NAMESPACE:-}" != 1 ]; then
  echo "wine_flow.sh: the direct mode runs only inside wine_direct.sh's namespace" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$sandbox_pid" "$host_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
host_pid=""
fail() {
  echo "$service under Wine ($mode): $1"
  echo "sandbox requests:"
  cat "$work/sandbox.err"
  exit 1
}
. "$here/wine_sandbox.sh"

# Big enough for several blocks of the upload, and a size no block divides.
{ printf 'Wine upload bytes, %s\n' "$service"; head -c 1048593 /dev/urandom; } >"$work/$clip"
mkfifo "$work/landing"
"$here/wine-run.sh" "$prefix" "$wine" "$host" "$(windows_path "$dll")" "$service" \
  "$(windows_path "$work/$clip")" "Wine $service upload" <"$work/landing" >"$work/host.out" 2>&1 &
host_pid=$!
exec 3>"$work/landing"
await_line "$work/host.out" authorize_url "$host_pid"
dialog=$(sed -n 's/^authorize_url=//p' "$work/host.out" | tr -d '\r')
# The start address of the uploader's loopback listener: the host visits it as the system browser
# would and prints where it was sent.
case $dialog in
  http://127.0.0.1:*/sign-in)
    await_line "$work/host.out" authorization "$host_pid"
    dialog=$(sed -n 's/^authorization=//p' "$work/host.out" | tr -d '\r') ;;
esac
[ -n "$dialog" ] || { echo "no consent address from the host"; cat "$work/host.out"; exit 1; }

landing=$(allowed_landing "$dialog") || { cat "$work/host.out"; fail "no consent page at $dialog"; }
echo "$landing" >&3
exec 3>&-
wait "$host_pid" || { cat "$work/host.out"; fail "host failed"; }
host_pid=""
cat "$work/host.out"

value() { sed -n "s/^$1=//p" "$work/host.out" | tr -d '\r'; }
[ "$(value redirect)" = 1 ] && [ "$(value signed_in)" = 1 ] || fail "sign-in not recognised"
[ "$(value limits)" = 1 ] || fail "upload limits not read"
[ "$(value upload)" = 1 ] || fail "upload not started"
size=$(wc -c <"$work/$clip")
# Today's uploads send the file to the host that opened their session, where WinINet may reuse
# the session start's connection: no connecting events then.
case $api in current) connecting="" ;; *) connecting="20,*21,*" ;; esac
case ,$(value events), in
  *,${connecting}30,*31,*) ;;
  *) fail "transport events $(value events)" ;;
esac
case $service in
  Facebook) [ "$(value max_bytes)" -gt 0 ] && [ "$(value max_seconds)" -gt 0 ] || fail "limits $(value max_bytes) $(value max_seconds)" ;;
  YouTube)
    [ "$(value category_count)" -gt 0 ] && [ -n "$(value category_id)" ] || fail "no categories"
    [ "$(value playlist)" = 1 ] && [ -n "$(value playlist_id)" ] || fail "no playlist created" ;;
esac

# Wine's WinINet cannot stream a body to an HTTPS host through a proxy (it never opens the
# tunnel): the backend refuses the proxy's answer with the secure-channel error (12157), or the
# sandbox resets the connection first (12031). Either way nothing may have been published. Only
# Facebook and YouTube upload over HTTPS (on today's APIs every service does); the others must
# succeed, and with no proxy all must.
wait_status=$(value wait)
case $service/$api in Facebook/* | YouTube/* | */current) https_upload=yes ;; *) https_upload=no ;; esac
if [ $https_upload = yes ] && [ "$mode" = proxy ] && { [ "$wait_status" = 0x80072F7D ] || [ "$wait_status" = 0x80072EFF ]; }; then
  [ "$(value complete)" = "1 $wait_status" ] || fail "completion reported as $(value complete)"
  # How far the body got before the reset varies; a file that began also ended.
  case $(value file) in
    "0 0 0x00000001" | "1 1 "* | "2 2 "*) ;;
    *) fail "file events $(value file)" ;;
  esac
  [ "$(value http_status)" = -1 ] && [ -z "$(value video_url)" ] || fail "a refused upload has an answer"
  curl -s --noproxy '*' "$dashboard" | grep -q "Wine $service upload" && fail "a refused upload was published"
  echo "$service under Wine: signed in; the HTTPS upload through the proxy is refused as Wine cannot tunnel it"
  exit 0
fi
[ "$(value wait)" = 0x00000000 ] || fail "upload ended with $(value wait)"
[ "$mode" = proxy ] || [ -z "$connecting" ] || [ "$(value connected_to)" = 127.0.0.1 ] ||
  fail "connected to '$(value connected_to)', not straight to the sandbox"
case ,$(value events), in
  *,${connecting}30,*31,*40,*41,*) ;;
  *) fail "transport events $(value events) of a completed upload" ;;
esac
[ "$(value complete)" = "1 0x00000000" ] || fail "completion reported as $(value complete)"
case $(value file) in "1 1 0x00000000" | "2 2 0x00000000") ;; *) fail "file events $(value file)" ;; esac
case $(value progress) in
  *" $size/$size of "*) ;;
  *) fail "last progress report $(value progress), not the whole file of $size bytes" ;;
esac
case $(value http_status) in 2??) ;; *) fail "upload answered $(value http_status)" ;; esac
[ -n "$(value video_url)" ] || fail "no video address"
curl -s --noproxy '*' "$dashboard" | grep -q "Wine $service upload" ||
  fail "the sandbox's dashboard shows no video titled 'Wine $service upload'"
find "$data/videos" -name '*.bin' -exec cmp -s "$work/$clip" {} \; -print | grep -q . ||
  fail "the sandbox holds no byte-for-byte copy of the uploaded file"
if [ "$service" = YouTube ]; then
  [ "$(value added)" = 1 ] || fail "video $(value video_id) not added to playlist $(value playlist_id)"
fi
if [ "$service" = YouTube ] && [ "$api" = classic ]; then
  # The playlist's own feed, read as anyone would, lists the uploaded video.
  fetch "http://gdata.youtube.com/feeds/api/playlists/$(value playlist_id)?v=2" |
    grep -q "<yt:videoid>$(value video_id)</yt:videoid>" ||
    fail "playlist $(value playlist_id) does not list video $(value video_id)"
fi
# A new uploader signs in with the token the first gave to keep, as a host's next start does.
case $service/$api in
  YouTube/* | DailyMo/* | */current)
    [ "$(value restored)" = 1 ] && [ "$(value restored_limits)" = 1 ] ||
      fail "the kept sign-in was not restored: $(value restored) $(value restored_limits)" ;;
esac
# A transfer the sandbox cut (sandbox_cut=PATH:BYTES) went on from the offset the session gave.
if [ -n "${sandbox_cut:-}" ]; then
  # The sandbox logs a request once it has answered it: the last line may come a moment later.
  for _ in $(seq 1 50); do
    resumed=$(grep -c "^[A-Z]* https://[^ ]*${sandbox_cut%:*}" "$work/sandbox.err" || true)
    [ "$resumed" -ge 3 ] && break
    sleep 0.1
  done
  [ "$resumed" -ge 3 ] || fail "the cut transfer was not resumed ($resumed requests to ${sandbox_cut%:*})"
  echo "$service under Wine: the transfer cut after ${sandbox_cut##*:} bytes was resumed"
fi
echo "$service under Wine ($mode, $api API): signed in, uploaded, published at $(value video_url)"
