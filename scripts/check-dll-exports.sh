#!/bin/sh
# check-dll-exports.sh DLL [OBJDUMP] - fails unless the DLL's export table holds exactly the eight
# uploader functions and the DLL imports nothing but the system's own DLLs.
set -eu
dll=$1
objdump=${2:-x86_64-w64-mingw32-objdump}
expected="CreateDailyMoUploader CreateFacebookUploader CreateVimeoUploader CreateYouTubeUploader
ReleaseDailyMoUploader ReleaseFacebookUploader ReleaseVimeoUploader ReleaseYouTubeUploader"
headers=$("$objdump" -p "$dll")
actual=$(printf '%s\n' "$headers" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\([A-Za-z0-9_@]*\).*/\1/p' | sort)
if [ "$(echo "$actual" | tr '\n' ' ')" != "$(echo "$expected" | tr ' ' '\n' | sort | tr '\n' ' ')" ]; then
  echo "unexpected exports of $dll:" >&2
  echo "$actual" >&2
  exit 1
fi
system="ADVAPI32.dll bcrypt.dll CRYPT32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEAUT32.dll WININET.dll WS2_32.dll"
for imported in $(printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
  case " $system " in
    *" $imported "*) ;;
    *) echo "$dll imports $imported, which a Windows system does not have" >&2; exit 1 ;;
  esac
done
echo "exports of $dll: the eight uploader functions; imports: system DLLs only"
