#!/bin/sh
# Checks every #include of the C++ sources under <tree>/src against the table
# of allowed layer dependencies in <table> (the `layers` block of
# doc/architecture.md). An include is resolved as the compiler would: a path
# from src/ ("screen/console.h" or <screen/console.h>), a path relative to the
# including file ("../app/program.h"), or a file of the same folder
# ("console.h"). Prints each include that reaches a layer it may not, or that
# names no file under src/, and ends with 1 when there is one.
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
if [ -s "$failures" ]; then
  echo "check_layering: $(wc -l <"$failures") include(s) break the layering"
  exit 1
fi
echo "check_layering: every include of $(printf '%s\n' "$files" | wc -l) files keeps to the layers"
