#!/bin/sh
# smoke_test.sh - the benchmark's programs work together: the sink starts, the library's bench
# host signs in two Facebook uploaders and uploads a 1 MiB file with both at once, then one Vimeo
# uploader over HTTP; the resumable engine sends it once to an upload session; the minimal client
# uploads the same file over HTTP and, under the measuring program, over HTTPS. No figures are
# judged here.
set -eu
bench=$1
work=$(mktemp -d)
sink_pid=""
trap '[ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
head -c 1048576 /dev/urandom >"$work/one.bin"
"$bench/onlineupload-bench-sink" >"$work/sink.out" 2>"$work/sink.err" &
sink_pid=$!
for _ in $(seq 1 100); do
  grep -q '^READY$' "$work/sink.out" 2>/dev/null && break
  sleep 0.1
done
setting() { sed -n "s/^$1=//p" "$work/sink.out"; }
[ -n "$(setting SINK_PORT)" ] || { echo "the sink did not start"; cat "$work/sink.err"; exit 1; }

out=$(ONLINEUPLOAD_CONNECT_TO=$(setting ONLINEUPLOAD_CONNECT_TO) \
  ONLINEUPLOAD_CA_BUNDLE=$(setting ONLINEUPLOAD_CA_BUNDLE) \
  "$bench/onlineupload-bench-host" --file "$work/one.bin" --uploads 2)
echo "$out" | grep -q 'ok=2$' || { echo "host: $out"; exit 1; }
out=$(ONLINEUPLOAD_CONNECT_TO=$(setting ONLINEUPLOAD_CONNECT_TO) \
  ONLINEUPLOAD_CA_BUNDLE=$(setting ONLINEUPLOAD_CA_BUNDLE) \
  "$bench/onlineupload-bench-host" --file "$work/one.bin" --service vimeo)
echo "$out" | grep -q 'ok=1$' || { echo "Vimeo host: $out"; exit 1; }
out=$(ONLINEUPLOAD_CONNECT_TO=$(setting ONLINEUPLOAD_CONNECT_TO) \
  ONLINEUPLOAD_CA_BUNDLE=$(setting ONLINEUPLOAD_CA_BUNDLE) \
  "$bench/onlineupload-bench-resumable" --file "$work/one.bin" \
  --url "https://graph-video.facebook.com/upload/resumable?upload_id=bench")
echo "$out" | grep -q 'ok=1$' || { echo "resumable client: $out"; exit 1; }
"$bench/onlineupload-bench-ceiling" "$work/one.bin" "$(setting PLAIN_PORT)" - ||
  { echo "the minimal client over HTTP failed"; exit 1; }

"$bench/onlineupload-bench-measure" "$work/figures" "$bench/onlineupload-bench-ceiling" \
  "$work/one.bin" "$(setting SINK_PORT)" "$(setting ONLINEUPLOAD_CA_BUNDLE)"
grep -q 'maxrss_kib=[1-9]' "$work/figures" || { echo "no figures: $(cat "$work/figures")"; exit 1; }
echo "bench smoke: four uploads through the library, two by the minimal client, figures measured"
