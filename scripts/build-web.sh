#!/usr/bin/env bash
# Builds the game for the web (WebAssembly) into build-web/:
#   1. installs the toolchain when missing (emscripten, chromium, the host tools);
#   2. fetches the Debian source packages of SDL2, SDL2_ttf, SDL2_mixer, FreeType and SQLite
#      through a private apt state (the machine's apt set-up is left alone);
#   3. builds them with emscripten into build-web/deps/prefix, once (a stamp per library);
#   4. configures and builds the game's executables for the web: the site (build-web/site:
#      index.html with its .js, .wasm and packed .data) and the tools for Node.
# A second run rebuilds nothing that is up to date. Each stage prints its time, and the end the
# site's download, each file as served and gzipped (scripts/serve-web.sh serves it).
#   scripts/build-web.sh [--tests] [TARGET...]
# Default targets: truckload-web (the site), truckload-sim and truckload-levels;
# --tests builds everything, the test suites (run by Node) included.
# Environment: BUILD_WEB_DIR (default build-web), JOBS (default 8).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${BUILD_WEB_DIR:-build-web}")
deps=$out/deps
prefix=$deps/prefix
jobs=${JOBS:-8}
# Up to three libraries build side by side; together they keep within $jobs.
lib_jobs=$((jobs / 3 > 0 ? jobs / 3 : 1))
targets=()
with_tests=0
for arg in "$@"; do
  case $arg in
    --tests) with_tests=1 ;;
    -*) echo "build-web: unknown option $arg" >&2; exit 2 ;;
    *) targets+=("$arg") ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(truckload-web truckload-sim truckload-levels)
# The test suites with everything they run: the whole tree.
[ $with_tests -eq 0 ] || targets=(all)
export NODE_PATH=/usr/share/nodejs
mkdir -p "$deps/src" "$deps/build" "$deps/logs" "$deps/stamps" "$prefix"

now() { date +%s.%N; }
elapsed() { awk -v name="$1" -v start="$2" -v end="$(now)" 'BEGIN { printf "build-web: %-28s %6.1f s\n", name, end - start }'; }
# Runs "$@" as a named stage and prints how long it took.
stage() {
  local name=$1 start
  shift
  start=$(now)
  "$@"
  elapsed "$name" "$start"
}

install_tools() {
  local packages=(emscripten chromium cmake ninja-build dpkg-dev xz-utils tcl
    pkg-config nlohmann-json3-dev libglm-dev libstb-dev googletest fonts-dejavu-core)
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "build-web: installing ${missing[*]}"
  local sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Source package name -> the folder dpkg-source unpacks it into (filled by fetch_sources).
declare -A srcdir
source_packages=(libsdl2 libsdl2-ttf libsdl2-mixer freetype sqlite3)

fetch_sources() {
  local pkg dir
  local need=()
  for pkg in "${source_packages[@]}"; do
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | sort | tail -n 1)
    if [ -n "$dir" ] && [ -f "$dir/.unpacked" ]; then srcdir[$pkg]=$dir; else need+=("$pkg"); fi
  done
  [ ${#need[@]} -eq 0 ] && return
  local apt=$deps/apt
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt/parts/src.sources"
  local aptopt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${aptopt[@]}" update -qq
  (cd "$deps/src" && apt-get "${aptopt[@]}" source --download-only -qq "${need[@]}" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  for pkg in "${need[@]}"; do
    local dsc
    dsc=$(find "$deps/src" -maxdepth 1 -name "${pkg}_*.dsc" | sort | tail -n 1)
    [ -n "$dsc" ] || { echo "build-web: no source package for $pkg" >&2; exit 1; }
    # apt has checked the downloads against the archive's signed index already.
    (cd "$deps/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null)
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$pkg-[0-9]*" | sort | tail -n 1)
    touch "$dir/.unpacked"
    srcdir[$pkg]=$dir
  done
}

# Flags every library is built with; a change to them rebuilds the libraries.
lib_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

# Runs "$@", the build of library NAME, into its log unless its stamp holds RECIPE already.
stamped_build() {
  local name=$1 recipe=$2
  shift 2
  local stamp=$deps/stamps/$name log=$deps/logs/$name.log start
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ] && return
  start=$(now)
  rm -rf "$deps/build/$name"
  if ! "$@" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "build-web: building $name failed (log: $log)" >&2
    return 1
  fi
  echo "$recipe" >"$stamp"
  elapsed "  $name" "$start"
}

cmake_steps() {
  local build=$1 src=$2
  shift 2
  emcmake cmake -S "$src" -B "$build" "${lib_cmake[@]}" "$@" &&
    cmake --build "$build" -j "$lib_jobs" && cmake --install "$build"
}

# Builds one library with emcmake.
cmake_lib() {
  local name=$1 src=$2
  shift 2
  stamped_build "$name" "$(basename "$src") ${lib_cmake[*]} $*" cmake_steps "$deps/build/$name" "$src" "$@"
}

build_sdl2() {
  cmake_lib sdl2 "${srcdir[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_freetype() {
  cmake_lib freetype "${srcdir[freetype]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# The static builds export only NAME::NAME-static; the desktop's packages name the library
# NAME::NAME, so the installed package config gains that name too.
alias_static_target() {
  local name=$1 config=$prefix/lib/cmake/$1/$1Config.cmake
  grep -q "add_library($name::$name " "$config" && return
  cat >>"$config" <<EOF

if(TARGET $name::$name-static AND NOT TARGET $name::$name)
  add_library($name::$name INTERFACE IMPORTED)
  set_target_properties($name::$name PROPERTIES INTERFACE_LINK_LIBRARIES $name::$name-static)
endif()
EOF
}

build_sdl2_ttf() {
  cmake_lib sdl2_ttf "${srcdir[libsdl2-ttf]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  alias_static_target SDL2_ttf
}

# WAV, OGG (stb_vorbis) and MP3 (dr_mp3) with the decoders the source carries; nothing else.
build_sdl2_mixer() {
  cmake_lib sdl2_mixer "${srcdir[libsdl2-mixer]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON \
    -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON
  alias_static_target SDL2_mixer
}

# GoogleTest from the source the machine's package ships, for the test suites.
build_googletest() {
  cmake_lib googletest /usr/src/googletest -Dgtest_disable_pthreads=ON -DCMAKE_CXX_FLAGS=-fwasm-exceptions
}

# SQLite from its amalgamation: the host tools generate sqlite3.c, emcc compiles it.
sqlite_flags=(-O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0
  -DSQLITE_DQS=0 -DSQLITE_OMIT_DEPRECATED)
sqlite_steps() {
  local build=$1 src=$2
  mkdir -p "$build" "$prefix/include" "$prefix/lib"
  (cd "$build" && "$src/configure" --disable-tcl && make sqlite3.c &&
    emcc "${sqlite_flags[@]}" -c sqlite3.c -o sqlite3.o && emar rcs libsqlite3.a sqlite3.o &&
    cp sqlite3.h sqlite3ext.h "$prefix/include/" && cp libsqlite3.a "$prefix/lib/")
}

build_sqlite() {
  local src=${srcdir[sqlite3]}
  stamped_build sqlite "$(basename "$src") ${sqlite_flags[*]}" sqlite_steps "$deps/build/sqlite" "$src"
}

# The header-only libraries are the machine's own; copied in so the cross build finds them
# inside its root and never sees the host's other headers.
copy_header_libs() {
  local name
  for name in nlohmann_json:nlohmann glm:glm; do
    local pkg=${name%%:*} inc=${name##*:}
    [ -d "$prefix/share/cmake/$pkg" ] && [ -d "$prefix/include/$inc" ] && continue
    mkdir -p "$prefix/share/cmake" "$prefix/include"
    cp -r "/usr/share/cmake/$pkg" "$prefix/share/cmake/"
    cp -r "/usr/include/$inc" "$prefix/include/"
  done
  [ -d "$prefix/include/stb" ] || cp -r /usr/include/stb "$prefix/include/"
}

# OpenGL ES 3 is emscripten's own WebGL 2; pkg-config finds it under the desktop's name.
describe_webgl() {
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/glesv2.pc" <<EOF
Name: glesv2
Description: OpenGL ES 3.0 as WebGL 2, from emscripten
Version: 3.0
Libs: -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
Cflags:
EOF
}

# Runs the named builders side by side, each into its own log; fails when any fails.
parallel() {
  local pids=() failed=0
  for fn in "$@"; do
    "$fn" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  return $failed
}

build_libraries() {
  parallel build_sdl2 build_freetype build_sqlite
  parallel build_sdl2_ttf build_sdl2_mixer build_googletest
  copy_header_libs
  describe_webgl
}

# Configures again only when these settings change; ninja itself notices edited CMake files.
game_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DTRUCKLOAD_BUILD_TESTS=ON -DTRUCKLOAD_BUILD_BENCH=OFF
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch")
configure_game() {
  local stamp=$deps/stamps/game-configure
  [ -f "$out/build.ninja" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${game_cmake[*]}" ] && return
  EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig emcmake cmake -S "$root" -B "$out" "${game_cmake[@]}" \
    >"$deps/logs/configure.log" 2>&1 ||
    { tail -n 30 "$deps/logs/configure.log" >&2; exit 1; }
  echo "${game_cmake[*]}" >"$stamp"
}

build_game() {
  cmake --build "$out" -j "$jobs" --target "${targets[@]}"
}

# What a browser downloads: each file of the site, and gzipped as a server would send it.
report_site() {
  local site=$out/site total=0 file bytes packed
  [ -f "$site/index.html" ] || return 0
  for file in "$site"/index.{html,js,wasm,data}; do
    [ -f "$file" ] || continue
    bytes=$(stat -c %s "$file")
    packed=$(gzip -9c "$file" | wc -c)
    total=$((total + packed))
    awk -v name="$(basename "$file")" -v b="$bytes" -v p="$packed" \
      'BEGIN { printf "build-web: site %-12s %8.2f MB, %6.2f MB gzipped\n", name, b / 1e6, p / 1e6 }'
  done
  awk -v p="$total" 'BEGIN { printf "build-web: site download      %6.2f MB gzipped\n", p / 1e6 }'
}

total_start=$(now)
stage "toolchain" install_tools
stage "library sources" fetch_sources
stage "libraries" build_libraries
stage "configure" configure_game
stage "game" build_game
elapsed "total" "$total_start"
report_site
