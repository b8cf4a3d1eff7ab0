#!/bin/sh
# service_failure_test.sh CLI - failures that the library reports only as such, told apart by the
# command: a stored sign-in the service cannot be reached to renew is kept (exit 1, the failure
# and its status named) while one the service refuses leads to a new sign-in; categories and
# playlist additions name their cause; --account with a stored sign-in is said to be unused.
cli=$1
. "$(dirname "$0")/lib.sh"
start_sandbox
store="$XDG_CONFIG_HOME/onlineupload/tokens.json"

for service in youtube dailymotion "--api current facebook" "--api current vimeo"; do
  run login $service --auto-consent
  [ "$status" = 0 ] || fail "login $service: exit $status: $(cat "$work/err")"
done
cp "$store" "$work/stored"
head -c 100000 /dev/urandom >"$work/clip.mp4"
run whoami youtube --auto-consent --account "Another Account"
[ "$status" = 0 ] || fail "whoami --account: exit $status: $(cat "$work/err")"
grep -qF 'Note: --account Another Account is not used: the stored YouTube sign-in is' "$work/err" ||
  fail "--account with a stored sign-in: $(cat "$work/err")"

run upload youtube "$work/clip.mp4" --category Film
[ "$status" = 0 ] || fail "upload: exit $status: $(cat "$work/err")"
video=$(sed 's/.*v=//' "$work/out")
run playlist create "a playlist"
playlist=$(cat "$work/out")
# playlist add: what failed, by the playlist's feed
for case in "PLnosuch $video|there is no such playlist (gdata.youtube.com answered HTTP 404 (not found))" \
  "$playlist nosuchvideo|the playlist exists, but YouTube refused the video"; do
  args=${case%%|*}
  said=${case#*|}
  run playlist add $args
  [ "$status" = 1 ] || fail "playlist add $args: exit $status: $(cat "$work/err")"
  grep -qF "could not be added to the YouTube playlist ${args%% *}: $said" "$work/err" ||
    fail "playlist add $args: $(cat "$work/err")"
done
cp "$store" "$work/stored"

# The services cannot be reached: nothing is refused, the sign-ins stay.
kill "$sandbox_pid"
wait "$sandbox_pid" 2>/dev/null || true
sandbox_pid=""
unanswered="did not answer: cannot connect to upload host (ERROR_INTERNET_CANNOT_CONNECT, 0x80072EFD)"
for command in "whoami youtube" "upload dailymotion $work/clip.mp4" \
  "--api current whoami facebook" "--api current upload vimeo $work/clip.mp4"; do
  run $command
  [ "$status" = 1 ] || fail "$command with the service unreachable: exit $status: $(cat "$work/err")"
  grep -q "the stored [A-Za-z]* sign-in could not be renewed: [a-z.]* $unanswered" "$work/err" ||
    fail "$command: $(cat "$work/err")"
  ! grep -q 'refused' "$work/err" || fail "$command called the sign-in refused: $(cat "$work/err")"
  cmp -s "$store" "$work/stored" || fail "$command changed the stored sign-ins"
done
for case in "youtube|YouTube categories could not be loaded: gdata.youtube.com" \
  "dailymotion|Dailymotion categories could not be loaded: the service call failed (E_FAIL, 0x80004005): api.dailymotion.com"; do
  run categories "${case%%|*}"
  [ "$status" = 1 ] || fail "categories ${case%%|*} unreachable: exit $status"
  grep -qF "the ${case#*|} $unanswered" "$work/err" || fail "categories unreachable: $(cat "$work/err")"
done

# A service that does not know the stored sign-in refuses it: signed in anew.
start_sandbox
run whoami youtube --auto-consent
[ "$status" = 0 ] || fail "whoami after a refusal: exit $status: $(cat "$work/err")"
grep -q 'The stored YouTube sign-in was refused (expired or revoked); signing in again' "$work/err" ||
  fail "no word of the refusal: $(cat "$work/err")"
echo "an unreachable service keeps the sign-in and names the failure; a refusal signs in again"
