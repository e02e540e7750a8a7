#!/usr/bin/env python3
"""Time and peak memory of the dictionary methods against the length of their texts.

    bash scripts/bench.sh long_inputs.py [--lengths 1000 10000 100000] [--timeout 60] [--only NAME]

Not a test: a benchmark run by hand. Each call runs in a fresh interpreter
(so that its peak resident memory is its own) with a time limit; a line
gives the call, the text length in characters, the wall-clock time of the
call alone, the growth of the peak resident memory over the loaded
dictionaries, and what the call ended with (its value, or its error).

Texts are everyday sentences repeated to the length (Japanese with kanji and
kana, Chinese hanzi); the pairwise calls compare two different such texts,
the matrix calls one text against one, and the best-span calls search a
short query in the text. The whole-dictionary bundles in bundles/ are used.
"""

from __future__ import annotations

import argparse
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUNDLES = ROOT / "bundles"

JA = ("今日は東京で友達と映画を見に行きました。", "明日は雨が降るそうなので、家で本を読みます。", "とうきょう")
ZH = ("我每天早上都坐地铁去公司上班。", "周末我们一家人去公园散步，天气很好。", "di4tie3")

CALLS = {
    "distance": "d.distance(a, b)",
    "damerau_distance": "d.damerau_distance(a, b)",
    "combined_distance": "d.combined_distance(a, b)",
    "within_distance": "d.within_distance(a, b, 10)",
    "normalized_similarity": "d.normalized_similarity(a, b)",
    "normalized_similarity >= 0.9": "d.normalized_similarity(a, b, score_cutoff=0.9)",
    "normalized_distance": "d.normalized_distance(a, b)",
    "_cdist_distance": "d._cdist_distance([a], [b])",
    "_cdist_normalized_similarity": "d._cdist_normalized_similarity([a], [b])",
    "_partial_ratio_alignment": "d._partial_ratio_alignment(q, a, 0)",
    "_partial_distance_alignment": "d._partial_distance_alignment(q, a, 0)",
}

CHILD = """
import resource, time, _orvel
d = _orvel.{cls}.load_bundle({bundle!r})
a = ({first!r} * {length})[:{length}]
b = ({second!r} * {length})[:{length}]
q = {query!r}
base = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
began = time.perf_counter()
try:
    outcome = repr({call})
except Exception as error:
    outcome = type(error).__name__ + ": " + str(error)
seconds = time.perf_counter() - began
grown = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - base) / 1024
print(f"{{seconds:9.3f}} s {{grown:8.0f}} MB   {{outcome[:90]}}")
"""


def run(language, name, call, length, timeout):
    cls, bundle, (first, second, query) = {
        "ja": ("JapaneseDictionary", BUNDLES / "ja-unidic", JA),
        "zh": ("ChineseDictionary", BUNDLES / "zh-cedict-tone3", ZH),
    }[language]
    code = CHILD.format(cls=cls, bundle=str(bundle), first=first, second=second, query=query, length=length,
                        call=call)
    try:
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=timeout)
        line = done.stdout.strip() or done.stderr.strip().splitlines()[-1]
    except subprocess.TimeoutExpired:
        line = f"{'over ' + str(timeout):>9} s"
    print(f"{language} {name:30} {length:>7}  {line}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lengths", type=int, nargs="+", default=[1000, 10000, 100000])
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--only", help="run the calls whose name contains this")
    args = parser.parse_args()
    print(f"{'':2} {'call':30} {'chars':>7}  {'time':>11} {'memory':>11}   outcome")
    for language in ("ja", "zh"):
        for name, call in CALLS.items():
            if args.only and args.only not in name:
                continue
            for length in args.lengths:
                run(language, name, call, length, args.timeout)


if __name__ == "__main__":
    main()
