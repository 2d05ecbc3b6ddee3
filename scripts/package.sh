#!/usr/bin/env bash
# Builds the Debian package: a release build without tests in build-release/, hardened with
# Debian's own build flags, then cpack -G DEB, then lintian on the package. Installs dpkg-dev
# (dpkg-shlibdeps, dpkg-buildflags) and lintian when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quorvel_ensure_packages "${QUORVEL_RUN_PACKAGES[@]}" dpkg-dev lintian

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake --preset release -DBUILD_TESTING=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build-release && rm -f quorvel_*.deb && cpack -G DEB >/dev/null)
deb=$(ls build-release/quorvel_*.deb)

echo "== lintian (errors, warnings and infos; explanations with: lintian --info $deb)"
lintian_status=0
tags=$(lintian --display-info "$deb" 2>/dev/null) || lintian_status=$?
[ -n "$tags" ] && printf '%s\n' "$tags"

echo "== summary"
echo "package:  $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb --field "$deb" Package Version Architecture Section Depends | sed 's/^/  /'
echo "files:    $(dpkg-deb --contents "$deb" | grep -vc '/$')"
echo "lintian:  $(grep -c '^E:' <<<"$tags" || true) errors, $(grep -c '^W:' <<<"$tags" || true) warnings, $(grep -c '^I:' <<<"$tags" || true) infos"
echo "install:  sudo apt install ./$deb"
exit $lintian_status
