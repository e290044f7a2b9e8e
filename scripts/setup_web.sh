#!/usr/bin/env bash
# Installs what the web build needs and builds Bullet for WebAssembly. Called by ./run.sh --web
# (and the browser tests). As root it installs the missing Debian packages with apt-get;
# otherwise it prints the exact command and exits 1, like scripts/setup.sh.
#
# Bullet has no wasm package, so it is compiled from Debian's own source package (the same
# version as the native libbullet-dev) and installed into a cache outside the build folder:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/emberforge/bullet-wasm-Oz-<version>/{include,lib}
# A stamp file there makes a second run quick. The web preset finds it by itself
# (cmake/web.cmake); EF_BULLET_WASM_DIR overrides both.
#
# Prints the Bullet folder on standard output as its last line.
set -euo pipefail

packages=(
  emscripten node-acorn       # the compiler (3.1.6), its JavaScript optimizer's parser
  cmake ninja-build dpkg-dev  # emcmake + ninja; dpkg-source unpacks the source package
  libglm-dev libstb-dev       # header-only: the web build uses the host's copies
  fonts-dejavu-core fonttools # the two faces embedded in the module, cut to Latin (pyftsubset)
  chromium                    # the browser tests (headless, SwiftShader for WebGL 2)
  default-jre-headless        # runs the Closure Compiler that minifies the page's JavaScript
  brotli                      # the download-size figure
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm installs the browser tests' pinned DevTools Protocol client. A Node.js from elsewhere
# (nodesource) brings its own npm; only without one is Debian's wanted.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

need_root() {
  echo "$1" >&2
  echo "  $2" >&2
  exit 1
}

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    need_root "These packages are missing for the web build. Install them with:" \
      "sudo apt-get install -y ${missing[*]}"
  fi
  echo "setup_web: installing ${missing[*]}" >&2
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# emcc's JavaScript optimizer needs acorn from Debian's node modules.
export NODE_PATH=/usr/share/nodejs

# The Closure Compiler emscripten was made with, pinned in scripts/web_tools/package-lock.json
# (the web build minifies its JavaScript with it; without it the page is only larger).
tools="$(cd "$(dirname "$0")" && pwd)/web_tools"
if [ ! -f "$tools/node_modules/.package-lock.json" ] ||
   [ "$tools/package-lock.json" -nt "$tools/node_modules/.package-lock.json" ]; then
  (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) ||
    echo "setup_web: the Closure Compiler could not be fetched (npm ci): the page's JavaScript stays unminified" >&2
fi

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/emberforge"
bullet_version=$(dpkg-query -W -f='${Version}' libbullet-dev 2>/dev/null || true)
if [ -z "$bullet_version" ]; then
  bullet_version=$(apt-cache policy libbullet-dev | awk '/Candidate:/ {print $2}')
fi
upstream=${bullet_version%%+*}   # 3.24+dfsg-2 -> 3.24
upstream=${upstream#*:}
prefix="${EF_BULLET_WASM_DIR:-$cache_root/bullet-wasm-Oz-$bullet_version}"
emcc_version=$(emcc -dumpversion 2>/dev/null || echo unknown)
stamp_text="bullet $bullet_version emcc $emcc_version -Oz"

if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp_text" ]; then
  echo "$prefix"
  exit 0
fi

# Debian's source packages need a deb-src entry; add one for bookworm main, from the same
# mirror the machine already uses, when apt knows no source for bullet.
if ! apt-cache showsrc bullet 2>/dev/null | grep -q '^Package: bullet'; then
  if [ "$(id -u)" -ne 0 ]; then
    need_root "Bullet's source package needs a deb-src line for bookworm main. Add one with:" \
      "echo 'deb-src <your Debian mirror> bookworm main' | sudo tee /etc/apt/sources.list.d/emberforge-src.list && sudo apt-get update"
  fi
  mirror=$(
    {
      # deb822 stanzas (Debian 12's default): the URI of a "deb" stanza for bookworm main.
      cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
        function flush() { if (types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm( |$)/ && comps ~ /(^| )main( |$)/ && uri != "") print uri; types = suites = comps = uri = "" }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
        /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
        /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
        /^URIs:/ { uri = $2 }
        END { flush() }'
      # one-line entries: deb [options] URI bookworm main ...
      cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed -E 's/\[[^]]*\]//' | awk '$1 == "deb" && $3 == "bookworm" && / main( |$)/ { print $2 }'
    } | head -n 1
  ) || true  # a missing sources.list is no error
  if [ -z "$mirror" ]; then
    echo "setup_web: no 'deb' entry for bookworm main in apt's sources; cannot add deb-src" >&2
    exit 1
  fi
  echo "setup_web: adding deb-src $mirror bookworm main" >&2
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  opts=""
  [ -f "$keyring" ] && opts="[signed-by=$keyring] "
  echo "deb-src ${opts}$mirror bookworm main" >/etc/apt/sources.list.d/emberforge-src.list
  apt-get update -qq
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/emberforge-bullet.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
echo "setup_web: building Bullet $bullet_version for WebAssembly (once; cached in $prefix)" >&2
(
  cd "$scratch"
  # As root apt cannot drop to its _apt user for a download into a private folder; say nothing.
  chmod 755 "$scratch"
  apt-get source -qq "bullet=$bullet_version" >/dev/null 2>&1 || apt-get source -qq bullet >/dev/null
)
src=$(find "$scratch" -mindepth 1 -maxdepth 1 -type d -name 'bullet*' | head -n 1)
if [ -z "$src" ] || [ ! -f "$src/CMakeLists.txt" ]; then
  echo "setup_web: apt-get source bullet gave no source tree" >&2
  exit 1
fi

# Only the Bullet 2 libraries the engine links (LinearMath, BulletCollision, BulletDynamics);
# single precision as the native package; no demos, extras or tests. Optimised for size like
# the rest of the module (-Oz, not the Release default -O3): 47 KB less of the gzipped download,
# and the same results, since wasm has neither fused multiply-adds nor fast-math here.
emcmake cmake -S "$src" -B "$scratch/build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" \
  -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
  -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
  -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF \
  >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; exit 1; }
emmake ninja -C "$scratch/build" LinearMath BulletCollision BulletDynamics \
  >"$scratch/build.log" 2>&1 || { tail -n 50 "$scratch/build.log" >&2; exit 1; }

rm -rf "$prefix"
mkdir -p "$prefix/lib" "$prefix/include/bullet"
for lib in LinearMath BulletCollision BulletDynamics; do
  cp "$(find "$scratch/build/src" -name "lib$lib.a" | head -n 1)" "$prefix/lib/"
done
# The headers as the native package lays them out (include/bullet/...).
(cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
echo "$upstream" >"$prefix/VERSION"
echo "$stamp_text" >"$prefix/.stamp"
echo "$prefix"
