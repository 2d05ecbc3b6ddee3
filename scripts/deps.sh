# Sourced by run.sh and test.sh: installs the Debian packages that a fresh machine lacks.
# What building and running the two programs needs:
QUORVEL_RUN_PACKAGES=(cmake g++ make qt6-base-dev libgl-dev fonts-ipafont-gothic libtomlplusplus-dev
                      python3)
# What the tests, benchmarks and checks need on top (offscreen and Xvfb windows, the
# window's class and startup messages read with xprop and xev, the format check, the
# validators of the desktop entry and the AppStream metainfo, groff for the manual pages):
QUORVEL_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils
                       clang-format desktop-file-utils appstream groff-base locales
                       bash-completion zsh python3)
# The Debian packages from debian/ (scripts/build-debian.sh, which also installs the
# Build-Depends that debian/control lists):
QUORVEL_PACKAGING_PACKAGES=(dpkg-dev debhelper lintian)
# Its --autopkgtest: debian/tests against the built packages.
QUORVEL_AUTOPKGTEST_PACKAGES=(autopkgtest)
# The Windows build and its tests, installed by test.sh only (run.sh never needs them): the
# MinGW-w64 cross compiler, Wine to run the tests, GoogleTest's sources to build for Windows,
# unzip (and its zipinfo) to unpack the zip for Windows users as they would.
QUORVEL_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine wine64 googletest unzip)

# quorvel_ensure_packages PACKAGE...: installs those of the named packages that are missing.
quorvel_ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
