#!/bin/sh
# Checks every #include of the C++ sources under <tree>/src against the table
# of allowed layer dependencies in <table> (the `layers` block of
# doc/architecture.md). An include is resolved as the compiler would: a path
# from src/ ("screen/console.h" or <screen/console.h>), a path relative to the
# including file ("../app/program.h"), or a file of the same folder
# ("console.h"). Prints each include that reaches a layer it may not, or that
# names no file under src/, and ends with 1 when there is one.
#
# Then the build against the same table: each library that a layer's
# src/<layer>/CMakeLists.txt links to brindlewheat_<layer> (the libraries
# brindlewheat_<name> named in its target_link_libraries) must be of a layer
# it may use, and the list of layers that <tree>/CMakeLists.txt adds (its
# `foreach(layer IN ITEMS ...)`) must name every folder under src/ once, each
# after the layers it may use.
#
#   check_layering.sh <tree> <table>
set -eu
tree=$1
table=$2
[ -d "$tree/src" ] || { echo "check_layering: no src/ in $tree" >&2; exit 2; }
allowed=$(sed -n '/^```layers$/,/^```$/p' "$table" | sed '1d;$d')
[ -n "$allowed" ] || { echo "check_layering: no layers block in $table" >&2; exit 2; }

failures=$(mktemp)
trap 'rm -f "$failures"' EXIT
files=$(cd "$tree/src" && find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
for file in $files; do
  layer=${file%%/*}
  dir=$(dirname "$file")
  if ! printf '%s\n' "$allowed" | grep -q "^$layer:"; then
    echo "src/$file: the layer '$layer' has no row in the table"
    echo fail >>"$failures"
    continue
  fi
  may=$(printf '%s\n' "$allowed" | sed -n "s/^$layer:[[:space:]]*//p")
  # Each include as "<form><name>", the form being " or <.
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<]\)\([^">]*\)[">].*/\1\2/p' "$tree/src/$file" |
    while IFS= read -r include; do
      form=$(printf '%s' "$include" | cut -c1)
      name=$(printf '%s' "$include" | cut -c2-)
      target=""
      if [ "$form" = '"' ] && [ -e "$tree/src/$dir/$name" ]; then
        target=$(cd "$tree/src/$dir/$(dirname "$name")" && pwd -P)/$(basename "$name")
      elif [ -e "$tree/src/$name" ]; then
        target=$(cd "$tree/src/$(dirname "$name")" && pwd -P)/$(basename "$name")
      elif [ "$form" = '<' ]; then
        continue  # a system or library header
      else
        echo "src/$file: #include \"$name\" names no file under src/"
        echo fail >>"$failures"
        continue
      fi
      root=$(cd "$tree/src" && pwd -P)
      case "$target" in
        "$root"/*) ;;
        *)
          echo "src/$file: #include \"$name\" reaches outside src/"
          echo fail >>"$failures"
          continue
          ;;
      esac
      relative=${target#"$root"/}
      to=${relative%%/*}
      [ "$to" = "$layer" ] && continue
      case " $may " in
        *" $to "*) ;;
        *)
          echo "src/$file: #include \"$name\" reaches $to/, which $layer/ may not use"
          echo fail >>"$failures"
          ;;
      esac
    done
done
include_failures=$(wc -l <"$failures")

# may LAYER: the layers LAYER may use, one line.
may() {
  printf '%s\n' "$allowed" | sed -n "s/^$1:[[:space:]]*//p"
}
folders=$(cd "$tree/src" && find . -mindepth 1 -maxdepth 1 -type d | sed 's|^\./||' | sort)

# The order in which the top CMakeLists.txt adds the layers.
order=$(sed -n 's/^[[:space:]]*foreach(layer IN ITEMS \([^)]*\)).*/\1/p' "$tree/CMakeLists.txt" | head -n 1)
if [ -z "$order" ]; then
  echo "CMakeLists.txt: no foreach(layer IN ITEMS ...) adds the layers"
  echo fail >>"$failures"
fi
for folder in $folders; do
  count=$(printf '%s\n' $order | grep -cxF "$folder" || true)
  [ "$count" = 1 ] || {
    echo "CMakeLists.txt: the list of layers names $folder/ $count times, not once"
    echo fail >>"$failures"
  }
done
seen=" "
for layer in $order; do
  for used in $(may "$layer"); do
    case " $order " in *" $used "*) ;; *) continue ;; esac
    case "$seen" in
      *" $used "*) ;;
      *)
        echo "CMakeLists.txt: the list of layers adds $layer/ before $used/, which $layer/ uses"
        echo fail >>"$failures"
        ;;
    esac
  done
  seen="$seen$layer "
done

# What each layer's library links: every library named in the
# target_link_libraries(brindlewheat_<layer> ...) calls of its folder's
# CMakeLists.txt (a call may run over several lines).
linked=0
for layer in $folders; do
  cml="$tree/src/$layer/CMakeLists.txt"
  if [ ! -f "$cml" ]; then
    echo "src/$layer/: no CMakeLists.txt makes its library"
    echo fail >>"$failures"
    continue
  fi
  links=$(awk -v self="brindlewheat_$layer" '
    { sub(/#.*/, "") }
    !inside && $0 ~ "target_link_libraries\\([[:space:]]*" self "([[:space:]]|\\)|$)" {
      inside = 1
      sub(/.*target_link_libraries\(/, "")
    }
    inside {
      line = $0
      closed = sub(/\).*/, "", line)
      n = split(line, words, /[[:space:]]+/)
      for (i = 1; i <= n; i++)
        if (words[i] ~ /^brindlewheat_/ && words[i] != self) print words[i]
      if (closed) inside = 0
    }' "$cml")
  linked=$((linked + 1))
  if ! printf '%s\n' "$allowed" | grep -q "^$layer:"; then
    continue  # the includes' check has named the missing row
  fi
  for dep in $links; do
    to=${dep#brindlewheat_}
    case " $(may "$layer") " in
      *" $to "*) ;;
      *)
        echo "src/$layer/CMakeLists.txt: brindlewheat_$layer links $dep, and $layer/ may not use $to/"
        echo fail >>"$failures"
        ;;
    esac
  done
done

if [ -s "$failures" ]; then
  echo "check_layering: $include_failures include(s) and $(($(wc -l <"$failures") - include_failures)) link(s) or list entries break the layering"
  exit 1
fi
echo "check_layering: every include of $(printf '%s\n' "$files" | wc -l) files and the links of $linked libraries keep to the layers"
