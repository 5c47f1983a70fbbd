#!/usr/bin/env bash
# Installs the Debian packages the suite needs (when run as root), then
# configures and builds it.
#   scripts/setup.sh [--sanitize | --thread]   build into build/ (build-asan/ with
#                                              --sanitize, build-tsan/ with --thread)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config git libgtest-dev libgmock-dev libbenchmark-dev
          libxml2-dev libxslt1-dev libcurl4-openssl-dev libcpp-httplib-dev clang-format
          qt6-base-dev qt6-webengine-dev fonts-dejavu-core locales libssl-dev ccache
          help2man libxml2-utils file)

scripts/install-packages.sh "${packages[@]}"

# The dialog tests read numbers under a German locale when the machine has one.
if [[ $(id -u) -eq 0 ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen >/dev/null
fi

build_dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case ${1:-} in
  --sanitize)
    build_dir=build-asan
    cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DTOLK_SANITIZE=ON) ;;
  --thread)
    build_dir=build-tsan
    cmake_args+=(-DTOLK_SANITIZE_THREAD=ON) ;;
esac

# Compiled objects are cached outside the tree (ccache's own folder), with
# paths taken relative to the checkout, so that another clone of the same
# sources (a developer's second tree, CI's fresh clone) reuses them.
cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "${TOLK_JOBS:-$(nproc)}"
