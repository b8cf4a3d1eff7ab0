#!/bin/sh
# wine_untrusted.sh SANDBOX WINE PREFIX TESTS - the Windows unit tests' TLS case against a sandbox
# whose fresh CA the prefix's root store does not hold, reached by name through its proxy.
set -eu
sandbox=$1
wine=$2
prefix=$3
tests=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "$sandbox_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$sandbox" --proxy-port 0 >"$work/out" 2>"$work/err" &
sandbox_pid=$!
for _ in $(seq 1 100); do
  grep -q '^# proxy on ' "$work/out" 2>/dev/null && break
  sleep 0.1
done
proxy=$(sed -n 's/^# proxy on \(127\.0\.0\.1:[0-9]*\) .*/\1/p' "$work/out")
[ -n "$proxy" ] || { echo "sandbox did not start"; cat "$work/out" "$work/err"; exit 1; }
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\r\n'
  printf '"ProxyEnable"=dword:00000001\r\n"ProxyServer"="%s"\r\n' "$proxy"
  printf '"ProxyOverride"="127.0.0.1;localhost;<local>"\r\n\r\n'
} >"$work/proxy.reg"
"$here/wine-run.sh" "$prefix" "$wine" reg import "$(printf 'Z:%s' "$work/proxy.reg" | tr '/' '\\')" \
  >"$work/reg.out" 2>&1 || { echo "reg import failed"; cat "$work/reg.out"; exit 1; }
ONLINEUPLOAD_TEST_UNTRUSTED_HOST=graph.facebook.com \
  "$here/wine-run.sh" "$prefix" "$wine" "$tests" --gtest_filter='WinInetTlsTest.*' >"$work/tests.out" 2>&1 ||
  { cat "$work/tests.out"; exit 1; }
cat "$work/tests.out"
grep -q '^\[  PASSED  \] 1 test' "$work/tests.out" || { echo "the TLS case did not run"; exit 1; }
grep -q 'SKIPPED' "$work/tests.out" && { echo "the TLS case was skipped"; exit 1; }
exit 0
