# Installs the Debian packages the build, the game and the tests need, and configures and builds
# a preset (sourced by run.sh and test.sh). Quick when everything is there already; a first run
# says what it does, as it takes a few minutes.
ZB_PACKAGES=(
  g++ cmake ninja-build pkg-config python3 ca-certificates
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev
  nlohmann-json3-dev libpugixml-dev zlib1g-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libdeflate-dev
  espeak-ng sox fonts-dejavu-core fonts-comfortaa
  xvfb  # an X display for the window drawing test
)
# Only the fuzz preset needs clang and its libFuzzer runtime; tools/fuzz.sh installs them.
ZB_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

zb_install_deps() {
  local missing=()
  local p
  for p in "${ZB_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "Installing needs root; please run as root: apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing ${#missing[@]} Debian packages (once; a few minutes on a fresh machine): ${missing[*]}" >&2
  echo "Reading the package lists..." >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# Configures build/<preset> on the first run and again whenever the presets changed since.
zb_configure() {
  local preset=$1 cache=build/$1/CMakeCache.txt
  if [ -f "build/$1/build.ninja" ] && [ -f "$cache" ] && [ ! CMakePresets.json -nt "$cache" ]; then
    return 0
  fi
  if [ -f "$cache" ]; then
    echo "The presets changed: configuring build/$preset again..." >&2
  else
    echo "Configuring build/$preset (first run: the build that follows takes a few minutes)..." >&2
  fi
  cmake --preset "$preset" >/dev/null
  touch "$cache"  # a configure that changed nothing leaves the cache as it was
}

# Builds a preset, showing the build's own progress (on stderr: the game's output stays clean).
zb_build() {
  echo "Building the $1 preset..." >&2
  cmake --build --preset "$1" >&2
}
