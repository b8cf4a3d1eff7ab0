#!/bin/sh
# check-layers.sh SRC_DIR - refuses an include that runs up the layers or reaches past the platform
# layer: base <- platform headers <- util <- net <- core <- services <- exports; only platform
# backends see system and third-party headers. The exports choose and create the uploaders.
set -eu
src=${1:-$(dirname "$0")/../src}
status=0

allowed() {  # directory -> the project include prefixes its files may use
  case $1 in
    base) echo "onlineupload base" ;;
    platform) echo "onlineupload base platform" ;;
    exports) echo "onlineupload base platform util net core generated services exports" ;;
    util) echo "onlineupload base platform util" ;;
    net) echo "onlineupload base platform util net" ;;
    core) echo "onlineupload base platform util net core generated" ;;
    services/*) echo "onlineupload base platform util net core generated $1" ;;
  esac
}

check_file() {  # file layer
  file=$1
  layer=$2
  prefixes=$(allowed "$layer")
  grep -n '^[[:space:]]*#[[:space:]]*include' "$file" | while IFS= read -r line; do
    target=$(printf '%s\n' "$line" | sed -n 's/.*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*/\1/p')
    case $target in
      \"*\")
        path=${target#\"}
        path=${path%\"}
        ok=no
        for prefix in $prefixes; do
          case $path in "$prefix"/*) ok=yes ;; esac
        done
        case $path in */*) ;; *) ok=yes ;; esac  # a sibling header in the same directory
        [ $ok = yes ] || { echo "$file:${line%%:*}: $layer may not include \"$path\"" >&2; echo x; }
        ;;
      \<*\>)
        case $target in
          *.h\>|*/*) echo "$file:${line%%:*}: $layer may not include system header $target" >&2
                    echo x ;;
        esac
        ;;
    esac
  done
}

for dir in base util net core services/* exports; do
  [ -d "$src/$dir" ] || continue
  for file in $(find "$src/$dir" -name '*.h' -o -name '*.cpp' | sort); do
    if [ -n "$(check_file "$file" "$dir")" ]; then status=1; fi
  done
done
for file in "$src"/platform/*.h; do
  if [ -n "$(check_file "$file" platform)" ]; then status=1; fi
done
[ $status = 0 ] || echo "check-layers: includes against the layering above" >&2
exit $status
