#!/usr/bin/env bash
# Checks what building (and with "test", testing) qorat needs, and installs what is missing
# from Debian's packages when it may: as root, or through sudo without a password.
# Usage: tools/ensure_deps.sh [build|web|test]   (default build)
#   build: cmake 3.20 or newer, a C++20 compiler ($CXX, else g++), make
#   web:   the same, and Node.js with npm (the browser board's build and server)
#   test:  the same, and GoogleTest (libgtest-dev), python3, Debian's numpy, scipy,
#          distributed (Dask's scheduler, on which matches and data runs play) and torch
#          (the learned evaluation's trainer), fairy-stockfish (the matches' referee),
#          uci2wb (the adapter the UCCI games are played through), chromium (the browser
#          board's tests), and the board's npm packages (npm ci in web/)
# Google Benchmark (libbenchmark-dev) is optional and never asked for. When nothing is
# missing it only looks, and says nothing; otherwise it runs apt-get update and
# apt-get install, or stops with one line saying what to install.
set -uo pipefail

mode=${1:-build}
case $mode in
  build|web|test) ;;
  *) echo "usage: $0 [build|web|test]" >&2; exit 2 ;;
esac

cxx=${CXX:-g++}
missing=()    # Debian packages
why=()        # what each stands for, for the message

cmake_ok() {
  local version major minor
  version=$(cmake --version 2>/dev/null | head -n 1) || return 1
  version=${version##* }
  major=${version%%.*}
  minor=${version#*.}
  minor=${minor%%.*}
  [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] || return 1
  (( major > 3 || (major == 3 && minor >= 20) ))
}

cxx20_ok() {
  command -v "$cxx" >/dev/null 2>&1 || return 1
  printf '#if __cplusplus < 202002L\n#error not C++20\n#endif\n' |
    "$cxx" -std=c++20 -fsyntax-only -x c++ - >/dev/null 2>&1
}

gtest_ok() {
  [[ -f /usr/include/gtest/gtest.h || -f /usr/local/include/gtest/gtest.h ]] || return 1
  compgen -G "/usr/lib/*/libgtest.*" >/dev/null || compgen -G "/usr/lib/libgtest.*" >/dev/null ||
    compgen -G "/usr/local/lib/libgtest.*" >/dev/null || compgen -G "/usr/local/lib/*/libgtest.*" >/dev/null
}

check() {
  missing=()
  why=()
  cmake_ok || { missing+=(cmake); why+=("cmake 3.20 or newer"); }
  cxx20_ok || { missing+=(g++); why+=("a C++20 compiler ($cxx)"); }
  command -v make >/dev/null 2>&1 || { missing+=(make); why+=(make); }
  if [[ $mode == web || $mode == test ]]; then
    command -v node >/dev/null 2>&1 || { missing+=(nodejs); why+=("Node.js"); }
    command -v npm >/dev/null 2>&1 || { missing+=(npm); why+=(npm); }
  fi
  if [[ $mode == test ]]; then
    gtest_ok || { missing+=(libgtest-dev); why+=(GoogleTest); }
    command -v python3 >/dev/null 2>&1 || { missing+=(python3); why+=(python3); }
    # The tuning pipeline's fit is tested too; it reads Debian's numpy and scipy.
    /usr/bin/python3 -c "import numpy, scipy" >/dev/null 2>&1 ||
      { missing+=(python3-numpy python3-scipy); why+=("numpy and scipy for /usr/bin/python3"); }
    # Matches and the tuning data run as tasks on Dask's scheduler.
    /usr/bin/python3 -c "import distributed" >/dev/null 2>&1 ||
      { missing+=(python3-distributed); why+=("Dask's distributed for /usr/bin/python3"); }
    # The learned evaluation's trainer is tested on a small fixture.
    /usr/bin/python3 -c "import torch" >/dev/null 2>&1 ||
      { missing+=(python3-torch); why+=("torch for /usr/bin/python3"); }
    # The referee of every match, also of the tests that play them on a cluster.
    [[ -x /usr/games/fairy-stockfish ]] || command -v fairy-stockfish >/dev/null 2>&1 ||
      { missing+=(fairy-stockfish); why+=(fairy-stockfish); }
    # The browser board's tests drive Debian's chromium; no browser is downloaded.
    [[ -x /usr/bin/chromium ]] || { missing+=(chromium); why+=(chromium); }
    # The adapter through which the UCCI games are played, as a front end speaks to qorat.
    [[ -x /usr/games/uci2wb ]] || command -v uci2wb >/dev/null 2>&1 ||
      { missing+=(uci2wb); why+=("uci2wb (UCCI behind xboard)"); }
  fi
  [[ ${#missing[@]} -eq 0 ]]
}

# The browser board's tests need its npm packages as locked: npm ci, only when they are
# missing or older than the lock file.
web_packages() {
  [[ $mode == test ]] || return 0
  local web
  web="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/web"
  [[ -f $web/package-lock.json ]] || return 0
  if [[ ! -f $web/node_modules/.package-lock.json || $web/package-lock.json -nt $web/node_modules/.package-lock.json ]]; then
    echo "installing the browser board's npm packages (npm ci in web/)"
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) ||
      { echo "error: npm ci in web/ failed" >&2; exit 1; }
  fi
}

if check; then
  web_packages
  exit 0
fi

joined() { local out; out=$(printf '%s, ' "$@"); echo "${out%, }"; }

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo="sudo -n"
  else
    echo "error: missing $(joined "${why[@]}"); install with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "error: missing $(joined "${why[@]}") (Debian packages: ${missing[*]}), and no apt-get here to install them" >&2
  exit 1
fi

echo "installing ${missing[*]} for $(joined "${why[@]}")"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -qq >/dev/null ||
   ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
  echo "error: apt-get could not install ${missing[*]}; install with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

if ! check; then
  echo "error: still missing after apt-get install: $(joined "${why[@]}")" >&2
  exit 1
fi

web_packages
