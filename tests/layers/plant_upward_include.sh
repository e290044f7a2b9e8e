#!/usr/bin/env bash
# The layers hold: in a scratch copy of the tree, an engine source that includes a game header
# does not compile, and the build's include check names it; a relative include that climbs out
# of its folder is refused by the check. The copy is configured once (headless, no tests) and
# only the one object and the check are built, so this takes seconds.
#   plant_upward_include.sh SOURCE_DIR
set -u
src=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src"
tar -C "$src" --exclude=./build --exclude=./docs --exclude=./.git --exclude=./fuzz/corpus -cf - . |
  tar -C "$scratch/src" -xf -
fail() {
  echo "plant_upward_include: $*" >&2
  exit 1
}
cmake -S "$scratch/src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DEF_BUILD_TESTS=OFF \
  -DEF_BUILD_BENCH=OFF -DEF_WITH_WINDOW=OFF > "$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; fail "the scratch copy does not configure"; }
object=engine/CMakeFiles/ef_core.dir/core/log.cpp.o
planted=$scratch/src/engine/core/log.cpp
ninja -C "$scratch/build" layer_check "$object" > "$scratch/clean.log" 2>&1 ||
  { cat "$scratch/clean.log" >&2; fail "the untouched copy does not build"; }

# Up a layer: no include root of the engine holds game/names.hpp.
sed -i '1i #include "game/names.hpp"' "$planted"
if ninja -C "$scratch/build" "$object" > "$scratch/up.log" 2>&1; then fail "an engine source including a game header compiled"; fi
grep -q 'game/names.hpp' "$scratch/up.log" || { cat "$scratch/up.log" >&2; fail "the compiler did not name the header"; }
if ninja -C "$scratch/build" layer_check > "$scratch/check.log" 2>&1; then fail "the include check let the game header pass"; fi
grep -q 'engine/core/log.cpp includes "game/names.hpp"' "$scratch/check.log" ||
  { cat "$scratch/check.log" >&2; fail "the include check did not name the file"; }

# Out of its folder by a relative path: only the check can see it, and it does.
sed -i '1s|.*|#include "../../game/names.hpp"|' "$planted"
if ninja -C "$scratch/build" layer_check > "$scratch/relative.log" 2>&1; then fail "a relative include out of engine/core passed"; fi
grep -q 'a relative include may not leave its folder' "$scratch/relative.log" ||
  { cat "$scratch/relative.log" >&2; fail "the include check did not explain the relative include"; }
echo "upward and relative includes are refused"
