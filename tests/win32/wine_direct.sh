#!/bin/sh
# wine_direct.sh SANDBOX WINE PREFIX HOST DLL SERVICE [CLIP] - one service's flow under Wine with no
# proxy in between (its file named CLIP, as wine_flow.sh takes it): in an unprivileged user,
# network, mount and PID namespace the sandbox listens on ports 443 and 80 of a private loopback, a
# private hosts file sends the emulated service names there, and a prefix of its own (with its own
# wineserver) has no proxy set. Skipped where the machine allows no user namespaces.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
skip=77
if [ "${ONLINEUPLOAD_IN_NAMESPACE:-}" != 1 ]; then
  for tool in unshare ip mount; do
    command -v $tool >/dev/null 2>&1 || { echo "SKIP: no $tool here, so no private network for the direct flow"; exit $skip; }
  done
  # What the flow needs inside: a loopback, a private mount and a file bound over /etc/hosts.
  needs='ip link set lo up && mount -t tmpfs tmpfs /tmp && mount --bind /dev/null /etc/hosts'
  # Best with a PID namespace of its own: this script is its PID 1, so when it ends every process
  # left inside (the sandbox, the wineserver) ends with it. Some containers refuse a fresh /proc;
  # there the flow stops what it started itself.
  namespace="unshare --map-root-user --net --mount --pid --fork --mount-proc"
  if ! $namespace sh -c "$needs" >/dev/null 2>&1; then
    namespace="unshare --map-root-user --net --mount"
    if ! $namespace sh -c "$needs" >/dev/null 2>&1; then
      echo "SKIP: this machine allows no unprivileged user, network and mount namespaces (unshare -r -n -m)"
      exit $skip
    fi
  fi
  ONLINEUPLOAD_IN_NAMESPACE=1 exec $namespace "$0" "$@"
fi

sandbox=$1
wine=$2
# A flow with a clip name or an API generation of its own has a prefix of its own too, so it may
# run beside the others.
prefix=$3-direct-$6${7:+-named}${ONLINEUPLOAD_API:+-$ONLINEUPLOAD_API}
ip link set lo up
# Wine opens a program's sockets in its wineserver, so the wineserver must run in this network
# namespace too. It is found through /tmp/.wine-<uid>; a private one for uid 0 (the mapped user
# here) gives this prefix a wineserver of its own inside, whoever owns that directory outside.
mkdir -p /tmp/.wine-0 2>/dev/null || true
mount -t tmpfs -o mode=700 tmpfs /tmp/.wine-0
"$here/wine-prefix.sh" setup "$prefix" "$wine"
status=0
"$here/wine_flow.sh" "$sandbox" "$wine" "$prefix" "$4" "$5" "$6" direct "${7:-clip.mp4}" || status=$?
"$here/wine-prefix.sh" teardown "$prefix" "$wine"
rm -rf "$prefix"
exit $status
