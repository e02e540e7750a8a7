"""The free functions and the two dictionaries on long texts: 10,000 and
100,000 characters.

Each family of functions runs in a child interpreter whose processor time
(RLIMIT_CPU) and address space (RLIMIT_AS) are capped once its texts are
built, and every call's result or error is checked exactly. The texts are
near copies (a known number of characters replaced by one that the other
text lacks, so the distance is that number), unrelated texts under a
cutoff, queries planted in long texts and long path lists: inputs whose
answers a linear-time algorithm reaches, where the plain programmes take
time (and the lattice programmes memory) that grows with the square of the
length. The caps leave a slow shared machine several times what a family
takes here (at most 0.1 s of processor time and a few megabytes at 100,000
characters), and stay well below what the quadratic algorithms took on the
same inputs (4 to over 240 s; see each family).
"""

import json
import os
import subprocess
import sys
import textwrap

import pytest

import reference
from dictionary_data import JA_UNIDIC_BUNDLE, ZH_TONE3_BUNDLE

# The sanitizer runtime reserves terabytes of address space, and its
# checks slow the kernels several times over.
UNDER_SANITIZER = "asan" in os.environ.get("LD_PRELOAD", "")

# Builds the texts, the same in the test and in the child.
TEXTS = """
import random

LETTERS = "abcdefghijklmnopqrst"

def text(n, seed):
    rng = random.Random(seed)
    return "".join(rng.choice(LETTERS) for _ in range(n))

def replaced(t, count):
    # `count` characters, evenly spread, replaced by one no text holds: the
    # distance in both edit models is `count`.
    chars = list(t)
    step = len(t) // (count + 1)
    for k in range(1, count + 1):
        chars[k * step] = "#"
    return "".join(chars)
"""
exec(TEXTS)

CHILD = """
import json, resource, sys, time
{texts}
{setup}
import _orvel
U64 = 2**64 - 1

def cap(cpu_seconds, extra_bytes):
    used = resource.getrusage(resource.RUSAGE_SELF).ru_utime + resource.getrusage(resource.RUSAGE_SELF).ru_stime
    limit = int(used) + 1 + cpu_seconds
    resource.setrlimit(resource.RLIMIT_CPU, (limit, limit))
    if extra_bytes:
        with open("/proc/self/status") as status:
            size = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
        resource.setrlimit(resource.RLIMIT_AS, (size + extra_bytes, size + extra_bytes))

cap({cpu}, {memory})
start = time.process_time()
out = []
for call in {calls!r}:
    try:
        out.append(["value", eval(call)])
    except ValueError as e:
        out.append(["ValueError", str(e)])
print(json.dumps({{"results": out, "seconds": time.process_time() - start}}))
"""

# Processor seconds and extra address space allowed for a family's calls.
CPU_SECONDS = 2 if not UNDER_SANITIZER else 12
EXTRA_MEMORY = 256 << 20


def run_family(setup, calls, cpu=CPU_SECONDS, memory=EXTRA_MEMORY):
    """Runs the calls (expressions over _orvel and the setup's names) in a
    capped child; returns their results as JSON-like values."""
    program = CHILD.format(texts=TEXTS, setup=textwrap.dedent(setup), calls=calls, cpu=cpu,
                           memory=0 if UNDER_SANITIZER else memory)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    done = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, timeout=120,
                          env=env, check=False)
    assert done.returncode == 0, (
        f"child ended with {done.returncode} (-24: the processor time cap, MemoryError: the memory cap): "
        f"{done.stderr[-2000:]}"
    )
    return json.loads(done.stdout)["results"]


def value(v):
    # JSON turns tuples into lists.
    return ["value", list(v) if isinstance(v, tuple) else v]


def error(message):
    return ["ValueError", message]


def cells(left, right):
    return error(f"distance matrix {left}x{right} exceeds the maximum of 16000000 cells")


def similarity(d, left, right):
    # As the module computes it: 1 - d / max, clamped, in doubles.
    m = max(left, right)
    return 1.0 if m == 0 else min(max(1.0 - d / m, 0.0), 1.0)


SIZES = [10_000, 100_000]
SETUP = """
n = {n}
t = text(n, 1)
u = replaced(t, 40)
far = "a" * n
other = "b" * n
"""


# Exact forms and Damerau cutoff forms that ran the whole table would take
# 0.6 s a call at 100,000 characters, 4.4 s for the family.
@pytest.mark.parametrize("n", SIZES)
def test_text_distances(n):
    calls = [
        "_orvel.distance(t, u)",
        "_orvel.distance(u, t, score_cutoff=100)",
        "_orvel.distance(t, u, score_cutoff=39)",
        "_orvel.distance(far, other, score_cutoff=1000)",
        "_orvel.damerau_distance(t, u)",
        "_orvel.damerau_distance(u, t, score_cutoff=40)",
        "_orvel.damerau_distance(far, other, score_cutoff=1000)",
        "_orvel.combined_distance(t, u)",
        "_orvel.combined_distance(t, u, score_cutoff=2000)",
        "_orvel.combined_distance(far, other, score_cutoff=5)",
    ]
    expected = [40, 40, 40, 1001, 40, 40, 1001, 40, 40, 6]
    assert run_family(SETUP.format(n=n), calls) == [value(v) for v in expected]


# A similarity that computed the whole table whatever the cutoff would take
# 6.8 s for the family at 100,000 characters.
@pytest.mark.parametrize("n", SIZES)
def test_normalized_scores(n):
    s = similarity(40, n, n)
    calls = [
        "_orvel.normalized_similarity(t, u)",
        "_orvel.normalized_similarity(t, u, score_cutoff=0.99)",
        f"_orvel.normalized_similarity(t, u, score_cutoff={s!r})",
        f"_orvel.ratio(u, t, score_cutoff={s + 1e-12!r})",
        "_orvel.ratio(far, other, score_cutoff=0.5)",
        "_orvel.normalized_distance(t, u)",
        "_orvel.normalized_distance(t, u, score_cutoff=0.01)",
        f"_orvel.normalized_distance(t, u, score_cutoff={1.0 - s!r})",
        "_orvel.normalized_distance(far, other, score_cutoff=0.5)",
        "_orvel.normalized_similarity(t, u + 'x' * 50, score_cutoff=1.0)",
        "_orvel.normalized_similarity(far, other, score_cutoff=1.5)",
    ]
    expected = [value(s), value(s), value(s), value(0.0), value(0.0), value(1.0 - s), value(1.0 - s),
                value(1.0 - s), value(1.0), value(0.0), error("score_cutoff must be between 0.0 and 1.0")]
    assert run_family(SETUP.format(n=n), calls) == expected


# Scoring the spans of each start by a plain table row by row would take
# time growing with the square of the text for an unlimited span length:
# 3.9 s at 10,000 characters, over 240 s at 100,000.
@pytest.mark.parametrize("n", SIZES)
def test_partial_alignments(n):
    at = n // 2 + 7
    query = text(n, 1)[at:at + 12]
    calls = [
        "_orvel._partial_ratio_alignment(query, t, 12)",
        "_orvel._partial_ratio_alignment(query, t, U64)",
        "_orvel._partial_ratio_alignment(query, t, U64, score_cutoff=0.9)",
        "_orvel._partial_ratio_alignment('#@', t, U64)",
        "_orvel._partial_distance_alignment(query, t, 30)",
        "_orvel._partial_distance_alignment(query, t, U64, score_cutoff=3)",
        "_orvel._partial_distance_alignment('#@', t, U64)",
        "_orvel._partial_distance_alignment(t[:4000], t, U64)",
    ]
    setup = SETUP.format(n=n) + f"query = {query!r}\n"
    expected = [
        value((1.0, 0, 12, at, at + 12)),
        value((1.0, 0, 12, at, at + 12)),
        value((1.0, 0, 12, at, at + 12)),
        ["value", None],
        value((0, 0, 12, at, at + 12)),
        value((0, 0, 12, at, at + 12)),
        value((2, 0, 2, 0, 1)),
        error("distance matrix 4001x4000 exceeds the maximum of 16000000 cells"),
    ]
    assert run_family(setup, calls) == expected


# Rows of long queries that ran the whole table per cell, with a float
# cutoff pruning nothing, would take 10.8 s at 100,000 characters.
@pytest.mark.parametrize("n", SIZES)
def test_matrices(n):
    s = similarity(40, n, n)
    calls = [
        "_orvel._cdist_distance([t, u], [u, t])",
        "_orvel._cdist_distance([t, far], [u, other], score_cutoff=50)",
        "_orvel._cdist_damerau_distance([t, u], [u, 'ab'], score_cutoff=n)",
        "_orvel._cdist_combined_distance([u], [t], score_cutoff=40)",
        "_orvel._cdist_normalized_similarity([t, far], [u, other], score_cutoff=0.99)",
        "_orvel._cdist_normalized_distance([t, u], [u, t], score_cutoff=0.01)",
    ]
    expected = [
        [[40, 0], [0, 40]],
        [[40, 51], [51, 51]],
        [[40, n - 2], [0, n - 2]],
        [[40]],
        [[s, 0.0], [0.0, 0.0]],
        [[1.0 - s, 0.0], [0.0, 1.0 - s]],
    ]
    assert run_family(SETUP.format(n=n), calls) == [value(v) for v in expected]


# Building the lattice pair of a long list before checking the cell limit,
# and running whole tables for the similarities of long paths, would take
# 8.0 s at 100,000 characters.
@pytest.mark.parametrize("n", SIZES)
def test_path_lists(n):
    s = similarity(40, n, n)
    # Many short paths: a long list whose lattice stays within the cell limit.
    paths = [text(4, k) for k in range(n // 4)]
    best_ab = min(reference.levenshtein(p, "ab") for p in paths)
    best_ab_similarity = max(similarity(reference.levenshtein(p, "abcd"), 4, 4) for p in paths)
    nodes = n + 1
    cells = f"distance matrix {nodes}x{nodes} exceeds the maximum of 16000000 cells"
    calls = [
        "_orvel.distance_paths([t], [u])",
        "_orvel.damerau_distance_paths([t], [u], score_cutoff=3)",
        "_orvel.within_distance_paths([t], [u], 40)",
        "_orvel.within_damerau_distance_paths([t], [u], 40)",
        "_orvel.distance_paths(paths, ['ab'])",
        "_orvel.damerau_distance_paths(['ab'], paths, score_cutoff=0)",
        "_orvel.normalized_similarity_paths([far, t], [other, u])",
        "_orvel.normalized_similarity_paths([far, t], [other, u], score_cutoff=0.99)",
        "_orvel.ratio_paths([u], [far, t], score_cutoff=0.999999)",
        "_orvel.normalized_distance_paths([t], [u], score_cutoff=0.01)",
        "_orvel.normalized_similarity_paths(paths, ['abcd'], score_cutoff=0.5)",
        "_orvel.normalized_similarity_paths([t, ''], [u], score_cutoff=0.5)",
    ]
    setup = SETUP.format(n=n) + "paths = [text(4, k) for k in range(n // 4)]\n"
    expected = [
        error(cells),
        error(cells),
        error(cells),
        error(cells),
        value(best_ab),
        value(0 if best_ab == 0 else 1),
        value(s),
        value(s),
        value(0.0),
        value(1.0 - s),
        value(best_ab_similarity if best_ab_similarity >= 0.5 else 0.0),
        error("left_paths cannot mix empty and non-empty paths"),
    ]
    assert run_family(setup, calls) == expected


# The dictionary methods over long Japanese texts: everyday sentences
# repeated, read through the whole UniDic. Each position of such a text
# keeps the most paths the options allow, and their lattices are over the
# cell limit; the errors name the lattices' true node counts.
JA_SETUP = """
import _orvel
ja = _orvel.JapaneseDictionary.load_bundle({bundle!r})
n = {n}
a = ("今日は東京で友達と映画を見に行きました。" * (n // 20 + 1))[:n]
b = ("明日は雨が降るそうなので、家で本を読みます。" * (n // 22 + 1))[:n]
"""


def ja_setup(n):
    return JA_SETUP.format(bundle=str(JA_UNIDIC_BUNDLE / "metadata.yaml"), n=n)


# Processor seconds and address space of a family at each length. A text's
# paths are kept as runs of links, a few hundred bytes a character: the
# families take up to 2 and 10 s and 140 and 270 MB (the lattices' builders
# most of it). A link of its own for each path kept at each place would take
# about 34 KB a character: 416 MB at 10,000 characters, 3.4 GB at 100,000.
JA_CAPS = {
    10_000: (8 if not UNDER_SANITIZER else 60, 256 << 20),
    100_000: (40, 1 << 30),
}
# At 100,000 characters the sanitizers' checks would take minutes.
JA_SIZES = [10_000, pytest.param(100_000, marks=pytest.mark.skipif(UNDER_SANITIZER, reason="time"))]


def run_ja_family(n, calls):
    cpu, memory = JA_CAPS[n]
    return run_family(ja_setup(n), calls, cpu=cpu, memory=memory)


# Reading each of a text's 1,024 paths from its start takes about 10 s a
# text pair at 10,000 characters, some 22 s for the family: beyond the cap.
@pytest.mark.parametrize(("n", "refused", "to_word"), [
    (10_000, cells(26017, 24131), 24494),
    pytest.param(100_000, cells(260017, 240933), 244994,
                 marks=pytest.mark.skipif(UNDER_SANITIZER, reason="time")),
])
def test_japanese_lattices(n, refused, to_word):
    calls = [
        "ja.distance(a, b)",
        "ja.distance(a, 'えいが')",
        "ja._cdist_distance([a], [b])",
    ]
    assert run_ja_family(n, calls) == [refused, value(to_word), refused]


TOO_LONG = error("romaji expansion exceeded input characters limit: 1025 > 1024")


@pytest.mark.parametrize("n", JA_SIZES)
def test_japanese_reading_sets(n):
    calls = [
        "ja.normalized_similarity(a, b)",
        "ja._cdist_normalized_similarity([a], [b])",
    ]
    expected = [TOO_LONG, TOO_LONG]
    if n == 10_000:
        # The span search reads every span of the text (about 20 s at
        # 100,000 characters).
        calls.append("ja._partial_ratio_alignment('えいが', a, 0)")
        expected.append(value((1.0, 0, 3, 9, 11)))
    assert run_ja_family(n, calls) == expected


# The Chinese dictionary on long texts: everyday sentences repeated, and a
# near copy with one character replaced, read through the whole CC-CEDICT.
# The lattice distances of such texts are refused by the cell limit, whose
# message names both lattices' node counts; the similarities of near copies
# are computed. A front that spells out the thousand paths of every text
# takes 12 to 35 s and 700 to 870 MB a call at 10,000 characters (the same
# figures and values), and more than 45 s and 4.8 GB at 100,000.
ZH_SETUP = """
import _orvel
zh = _orvel.ChineseDictionary.load_bundle({bundle!r})
n = {n}
first = "我每天早上都坐地铁去公司上班。"
second = "周末我们一家人去公园散步，天气很好。"
a = (first * (n // len(first) + 1))[:n]
b = (second * (n // len(second) + 1))[:n]
near = a[:n // 2] + "他" + a[n // 2 + 1:]
"""

# Lattice node counts of a, b (and near), and the similarity of a and near.
ZH_FIGURES = {
    10_000: (38779, 35564, 0.9999482789831649, 5.172101683514896e-05),
    100_000: (386779, 355564, 0.9999948276174195, 5.17238258046504e-06),
}


# The calls take up to 0.4 s of processor time and 200 MB of address space
# each at 100,000 characters.
ZH_MEMORY = 512 << 20


def zh_setup(n):
    return ZH_SETUP.format(bundle=str(ZH_TONE3_BUNDLE / "metadata.yaml"), n=n)


@pytest.mark.parametrize("n", SIZES)
def test_chinese_pairs(n):
    a_nodes, b_nodes, s, d = ZH_FIGURES[n]
    calls = [
        "zh.distance(a, b)",
        "zh.distance(near, a)",
        "zh.within_distance(a, near, 10)",
        "zh.normalized_similarity(a, near)",
        "zh.normalized_similarity(near, a, score_cutoff=0.99)",
        "zh.normalized_distance(a, near, score_cutoff=0.01)",
    ]
    expected = [cells(a_nodes, b_nodes), cells(a_nodes, a_nodes), cells(a_nodes, a_nodes), value(s), value(s),
                value(d)]
    assert run_family(zh_setup(n), calls, cpu=8, memory=ZH_MEMORY) == expected


@pytest.mark.parametrize("n", SIZES)
def test_chinese_matrices(n):
    a_nodes, b_nodes, s, _ = ZH_FIGURES[n]
    calls = [
        "zh._cdist_distance([a], [b])",
        "zh._cdist_normalized_similarity([a, near], [near], score_cutoff=0.99)",
    ]
    expected = [cells(a_nodes, b_nodes), value([[s], [1.0]])]
    assert run_family(zh_setup(n), calls, cpu=8, memory=ZH_MEMORY) == expected


# Ctrl-C: the free functions' long loops (columns of the multi-word and
# banded kernels, rows of the matrices, starts of the span searches, pairs
# of paths) look for it as the dictionary methods' do.
FREE_WORK = {
    "distance of long unrelated texts": ("a, b = 'a' * size, 'b' * size\n    return lambda: _orvel.distance(a, b)", 20_000),
    "similarity matrix of long texts": (
        "texts = [text(size, k) for k in range(4)]\n"
        "    return lambda: _orvel._cdist_normalized_similarity(texts, texts)", 10_000),
    "span search with a long query": (
        "t = text(size, 1)\n    return lambda: _orvel._partial_ratio_alignment(t[:300], t, U64)", 2_000),
}


@pytest.mark.skipif(UNDER_SANITIZER, reason="timing")
@pytest.mark.parametrize("case", sorted(FREE_WORK))
def test_sigint_stops_a_long_free_call_soon(case):
    from dictionary_data import JA_SAMPLE_BUNDLE, ZH_SMALL
    from test_hostile_files import run_isolated
    from test_interrupt import AFTER, CHILD, LONG

    work, start = FREE_WORK[case]
    work = work.replace("\n    return", "\n    U64 = 2**64 - 1\n    return")
    child = CHILD.replace("import _orvel\n", "import _orvel\n" + TEXTS + "\n", 1)
    out = run_isolated(child.format(ja_bundle=str(JA_SAMPLE_BUNDLE), zh_small=str(ZH_SMALL), work=work, start=start,
                                    long=LONG, after=AFTER), timeout=300)
    outcome, seconds, after = out.split()
    assert outcome == "interrupted"
    assert float(seconds) < AFTER + 0.5
    assert after == "1"


# Ctrl-C during the distance of two long Japanese texts: reading each text
# (its segmentation search, the grouping of its paths and the paths read one
# at a time) looks for it.
@pytest.mark.skipif(UNDER_SANITIZER, reason="timing")
def test_sigint_stops_a_long_japanese_distance_soon():
    from dictionary_data import ZH_SMALL
    from test_hostile_files import run_isolated
    from test_interrupt import AFTER, CHILD, LONG

    work = ("a = ('今日は東京で友達と映画を見に行きました。' * size)\n"
            "    b = ('明日は雨が降るそうなので、家で本を読みます。' * size)\n"
            "    def call():\n"
            "        try:\n"
            "            ja.distance(a, b)\n"
            "        except ValueError:\n"
            "            pass  # the cell limit, once the texts are read\n"
            "    return call")
    out = run_isolated(CHILD.format(ja_bundle=str(JA_UNIDIC_BUNDLE / "metadata.yaml"), zh_small=str(ZH_SMALL),
                                    work=work, start=100, long=LONG, after=AFTER), timeout=300)
    outcome, seconds, after = out.split()
    assert outcome == "interrupted"
    assert float(seconds) < AFTER + 0.5
    assert after == "1"

