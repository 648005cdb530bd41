#!/usr/bin/env bash
# tools/build.sh <build-dir> [--target <name>]... [cmake options...]:
# (RX_JOBS caps the parallel compiles, for machines shared by several trees)
# configures (once) and builds everything, or only the targets named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
targets=()
while [ "${1:-}" = "--target" ]; do targets+=(--target "$2"); shift 2; done
# Paths below the tree are hashed relative to it, so a fresh clone elsewhere
# (CI) and other work trees reuse the same cached objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# Each target precompiles its outside headers; ccache caches the files that
# use them only when told that the precompiled header's timestamps and
# predefined macros do not change their output.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# Room for the normal, sanitized and fuzz objects of a few revisions, no more:
# the cache shares its disk with the build trees.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
else
  cmake "$dir" "$@" >/dev/null
fi
cmake --build "$dir" "${targets[@]}" -- -j"${RX_JOBS:-$(nproc)}"
