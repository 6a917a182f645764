# Installs the Debian packages the build, the game and the tests need (sourced by run.sh and
# test.sh). Quick when everything is there already.
ZB_PACKAGES=(
  g++ cmake ninja-build pkg-config python3 ca-certificates
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev
  nlohmann-json3-dev libpugixml-dev zlib1g-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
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
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "Please install as root: apt-get install ${missing[*]}" >&2
      return 1
    fi
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
