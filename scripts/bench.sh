#!/usr/bin/env bash
# Builds and installs the module (`pip install .`) into a virtual environment
# of the benchmarks, build/venv-bench-X.Y, with the peers of
# bench/requirements.txt, then runs a Python benchmark of bench/python:
# dictionary_peers.py unless the first argument names another script. The
# other arguments go to the script.
#   bash scripts/bench.sh [--repeat 3] [--full]
#   bash scripts/bench.sh threads.py --threads 1 2
# dictionary_peers.py loads the whole-dictionary bundles of bundles/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$root"

bash scripts/install-deps.sh
ensure_build_tools

script=dictionary_peers.py
if [ $# -gt 0 ] && [[ "$1" == *.py ]]; then
  script="$1"
  shift
fi

py="$(command -v python3)"
ver="$("$py" -c 'import sys; print("%d.%d" % sys.version_info[:2])')"
venv="$root/build/venv-bench-$ver"
[ -x "$venv/bin/python" ] || "$py" -m venv "$venv"
"$venv/bin/python" -m pip install -q --upgrade pip
"$venv/bin/python" -m pip install -q -r bench/requirements.txt
echo "== Building and installing the module into $venv"
"$venv/bin/python" -m pip install -q "$root"

echo "== bench/python/$script"
"$venv/bin/python" "bench/python/$script" "$@"
