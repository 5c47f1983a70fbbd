#!/usr/bin/env bash
# Installs the Debian packages the suite needs (when run as root), then
# configures and builds it, or only the given targets.
#   scripts/setup.sh [--sanitize | --thread] [target...]
#     (none)      build/: gcc, optimised, with line tables
#     --sanitize  build-asan/: clang at -O1 with AddressSanitizer, UndefinedBehaviorSanitizer
#                 and libFuzzer's coverage (TOLK_FUZZ), the fuzz targets libFuzzer
#                 programs; scripts/test.sh --sanitize and scripts/fuzz.sh share it
#     --thread    build-tsan/: gcc, optimised, with ThreadSanitizer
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
    # One build serves the sanitizer pass and the fuzzing. -O1 keeps the
    # asserts and the stack traces, and builds and runs the instrumented code
    # faster than -O0 (as libFuzzer's own builds do).
    scripts/install-packages.sh clang libclang-rt-14-dev
    export CC=clang CXX=clang++
    build_dir=build-asan
    cmake_args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-O1
                -DTOLK_FUZZ=ON)
    shift ;;
  --thread)
    build_dir=build-tsan
    cmake_args+=(-DTOLK_SANITIZE_THREAD=ON)
    shift ;;
  -*)
    echo "setup.sh: unknown option $1 (--sanitize or --thread)" >&2
    exit 2 ;;
esac
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done

# Compiled objects are cached outside the tree (ccache's own folder), with
# paths taken relative to the checkout, so that another clone of the same
# sources (a developer's second tree, CI's fresh clone) reuses them.
cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

cmake -S . -B "$build_dir" "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "${TOLK_JOBS:-$(nproc)}" "${targets[@]}"
