#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and the extra packages named as
# arguments (the demo's font). Idempotent: only missing packages are installed; works as root or
# through sudo.
set -euo pipefail

PACKAGES=(
  g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  wine wine32:i386 wine64 libgnutls30:i386 xvfb xauth
  cmake ninja-build googletest nlohmann-json3-dev duktape-dev locales python3
  clang-14 clang-format-14 clang-tidy-14 libclang-rt-14-dev libssl-dev openssl zlib1g-dev
  "$@"
)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${SUDO[@]}" dpkg --add-architecture i386
  NEED_UPDATE=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  # dpkg-query wants "name:arch" for foreign packages and "name" otherwise.
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${SUDO[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
elif [ -n "${NEED_UPDATE:-}" ]; then
  "${SUDO[@]}" apt-get update -q
fi
echo "setup: all packages present"

# A machine set up from a bare root file system (debootstrap) may have no /etc/hosts: "localhost"
# and the machine's own name then do not resolve, which the tests of the machine facts read. The
# lines are the ones the Debian installer writes.
if [ ! -e /etc/hosts ]; then
  echo "setup: writing /etc/hosts (localhost and this machine's name)"
  printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(uname -n)" | "${SUDO[@]}" tee /etc/hosts >/dev/null
elif ! getent hosts localhost >/dev/null; then
  echo "setup: note: \"localhost\" does not resolve on this machine (see /etc/hosts)" >&2
fi
