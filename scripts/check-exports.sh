#!/bin/sh
# check-exports.sh - fails unless the shared object exports exactly the eight uploader functions.
set -eu
lib=$1
expected="CreateDailyMoUploader CreateFacebookUploader CreateVimeoUploader CreateYouTubeUploader
ReleaseDailyMoUploader ReleaseFacebookUploader ReleaseVimeoUploader ReleaseYouTubeUploader"
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWDBR]$/ {print $3}' | sort)
if [ "$(echo "$actual" | tr '\n' ' ')" != "$(echo "$expected" | tr ' ' '\n' | sort | tr '\n' ' ')" ]; then
  echo "unexpected exports of $lib:" >&2
  echo "$actual" >&2
  exit 1
fi
echo "exports of $lib: the eight uploader functions"
