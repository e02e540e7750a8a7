#!/usr/bin/env python3
"""Loading each shipped bundle with load_bundle, every check included.

    python3 bench/python/load_bundles.py [--repeat 7] [bundle ...]

Each bundle of bundles/ (or those named) is loaded --repeat times in turn,
interleaved so that a busy spell of a shared machine touches them all alike;
the median and the best wall-clock time of each are shown. The first round
only warms the page cache and is not counted.
"""

import argparse
import statistics
import time
from pathlib import Path

import _orvel

ROOT = Path(__file__).resolve().parents[2]
BUNDLES = {
    "ja-unidic": _orvel.JapaneseDictionary,
    "ja-unidic-sample": _orvel.JapaneseDictionary,
    "zh-cedict-tone3": _orvel.ChineseDictionary,
    "zh-cedict-no-tone": _orvel.ChineseDictionary,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("bundles", nargs="*", default=list(BUNDLES))
    args = parser.parse_args()
    times = {name: [] for name in args.bundles}
    for round_number in range(args.repeat + 1):
        for name in args.bundles:
            metadata = str(ROOT / "bundles" / name / "metadata.yaml")
            start = time.perf_counter()
            BUNDLES[name].load_bundle(metadata)
            elapsed = time.perf_counter() - start
            if round_number > 0:
                times[name].append(elapsed)
    for name, seconds in times.items():
        print(f"{name:18} median {statistics.median(seconds):.3f} s   best {min(seconds):.3f} s")


if __name__ == "__main__":
    main()
