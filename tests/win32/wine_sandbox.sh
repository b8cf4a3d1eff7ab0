# wine_sandbox.sh - sourced by the Wine flows with sandbox, wine, prefix, mode (proxy|direct) and
# work set: starts the sandbox (kill "$sandbox_pid" when done; sandbox_cut=PATH:BYTES cuts the
# first transfer to PATH), in proxy mode with its proxy, in
# direct mode (inside wine_direct.sh's namespace) on ports 443 and 80 with a hosts file sending
# the service names to it; puts its CA into the prefix's root store and its proxy (or none) into
# the prefix's Internet Settings, through a generated .reg file; defines windows_path, fetch (the
# browser's requests from the Linux side, as the prefix makes them), allowed_landing and
# await_line.
out=$work/sandbox.out
if [ "$mode" = direct ]; then
  "$sandbox" --https-port 443 --http-port 80 ${sandbox_cut:+--cut-upload "$sandbox_cut"} >"$out" 2>"$work/sandbox.err" &
else
  "$sandbox" --proxy-port 0 ${sandbox_cut:+--cut-upload "$sandbox_cut"} >"$out" 2>"$work/sandbox.err" &
fi
sandbox_pid=$!
for _ in $(seq 1 100); do
  grep -q '^# stop with' "$out" 2>/dev/null && break
  sleep 0.1
done
ca=$(sed -n 's/^export ONLINEUPLOAD_CA_BUNDLE=//p' "$out")
proxy=$(sed -n 's/^# proxy on \(127\.0\.0\.1:[0-9]*\) .*/\1/p' "$out")
dashboard=$(sed -n 's/^# dashboard: //p' "$out")
data=$(sed -n 's/^# HTTPS on .*, data in //p' "$out")
[ -f "$ca" ] && { [ -n "$proxy" ] || [ "$mode" = direct ]; } ||
  { echo "sandbox did not start"; cat "$out" "$work/sandbox.err"; exit 1; }
if [ "$mode" = direct ]; then
  # Every name the sandbox answers for, on this namespace's loopback.
  {
    echo "127.0.0.1 localhost"
    sed -n 's/^export ONLINEUPLOAD_CONNECT_TO=//p' "$out" | tr ',' '\n' | cut -d: -f1 | sort -u |
      sed 's/^/127.0.0.1 /'
  } >"$work/hosts"
  mount --bind "$work/hosts" /etc/hosts
fi

windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# The root store keeps a certificate as a serialized element: property 32 (the encoded
# certificate), a reserved 1, the length, the DER bytes; the key is the SHA-1 thumbprint.
openssl x509 -in "$ca" -outform DER -out "$work/ca.der"
thumbprint=$(openssl x509 -in "$ca" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
length=$(wc -c <"$work/ca.der")
le32() { printf '%02x,%02x,%02x,%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
blob="20,00,00,00,01,00,00,00,$(le32 "$length"),$(od -An -v -tx1 "$work/ca.der" | tr -s ' \n' ',' | sed 's/^,//; s/,$//')"
{
  printf 'Windows Registry Editor Version 5.00\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\r\n' "$thumbprint"
  printf '"Blob"=hex:%s\r\n\r\n' "$blob"
  printf '[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\r\n'
  if [ "$mode" = direct ]; then
    printf '"ProxyEnable"=dword:00000000\r\n\r\n'
  else
    printf '"ProxyEnable"=dword:00000001\r\n'
    printf '"ProxyServer"="%s"\r\n' "$proxy"
    printf '"ProxyOverride"="127.0.0.1;localhost;<local>"\r\n\r\n'
  fi
} >"$work/sandbox.reg"
"$here/wine-run.sh" "$prefix" "$wine" reg import "$(windows_path "$work/sandbox.reg")" >"$work/reg.out" 2>&1 ||
  { echo "reg import failed"; cat "$work/reg.out"; exit 1; }

# The browser's requests from the Linux side, through the same proxy or straight to the names.
if [ "$mode" = direct ]; then
  fetch() { curl -s --noproxy '*' --cacert "$ca" "$@"; }
else
  fetch() { curl -s --cacert "$ca" -x "http://$proxy" "$@"; }
fi

# await_line FILE KEY PID: waits up to 30 s for a line KEY=... in FILE while PID runs.
await_line() {
  for _ in $(seq 1 300); do
    grep -q "^$2=" "$1" && break
    kill -0 "$3" 2>/dev/null || break
    sleep 0.1
  done
}

# allowed_landing DIALOG: where the browser lands after choosing the consent page's first Allow:
# the redirect address, or with the out-of-band redirect the title of the page it ends on.
allowed_landing() {
  origin=$(echo "$1" | sed -n 's|^\(https\{0,1\}://[^/]*\).*|\1|p')
  allow=$(fetch "$1" | sed -n 's/.*id="allow-[^"]*" href="\([^"]*\)".*/\1/p' | head -n 1 | sed 's/&amp;/\&/g')
  [ -n "$allow" ] || return 1
  case $allow in http*) ;; *) allow=$origin$allow ;; esac
  case $1 in
    *redirect_uri=urn*)
      fetch -L -o "$work/landing.html" "$allow"
      sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$work/landing.html" | head -n 1 ;;
    *) fetch -o /dev/null -w '%{redirect_url}' "$allow" ;;
  esac
}
