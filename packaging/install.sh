#!/usr/bin/env bash
# Installs a built tree: the AppDir at <prefix>, the desktop files under <datadir> (default: the
# user's XDG data folder). `make install` runs this on the release build.
#   install.sh <build dir> [<prefix> [<datadir>]]
set -euo pipefail

build="${1:?usage: install.sh <build dir> [prefix [datadir]]}"
prefix="${2:-${HOME:?HOME is not set}/.local/opt/quillet}"
datadir="${3:-}"

# Relative folders are taken from where make was called; the desktop entry needs full paths.
prefix="$(realpath -m -- "$prefix")"
if [[ -n "$datadir" ]]; then
  export QUILLET_DATADIR
  QUILLET_DATADIR="$(realpath -m -- "$datadir")"
fi

cmake --install "$build" --prefix "$prefix"
