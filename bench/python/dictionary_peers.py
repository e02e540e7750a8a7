#!/usr/bin/env python3
"""The dictionary methods beside the romanise-then-compare pipelines of other libraries.

    bash scripts/bench.sh [dictionary_peers.py options]       # venv, peers, module, then this
    python bench/python/dictionary_peers.py [--repeat 3] [--full] [--ja PATH] [--zh-tone3 PATH] [--zh-no-tone PATH]

Not a test: a benchmark run by hand. The peers are what a Python user would
assemble instead of the module: read each text into romaji (pinyin) once,
then compare the strings with RapidFuzz.

- Japanese, pykakasi: the joined `hepburn` fields of `kakasi.convert(text)`.
- Japanese, cutlet (MeCab through fugashi, with unidic-lite):
  `Cutlet().romaji(text)`, lowercased and without its word spaces, as the
  typed queries have neither.
- Chinese, pypinyin: `"".join(lazy_pinyin(text, style=Style.TONE3))` beside
  the module with the tone3 dictionary; `Style.NORMAL` beside the toneless
  one, on a second line.

A peer's time includes romanising every text it compares once (queries and
choices, query and sentence, both names of a pair), as its user pays it; the
module's time is the dictionary method on the raw texts. Matrices are
`rapidfuzz.process.cdist(queries, choices, scorer=..., workers=1)` with
`Levenshtein.normalized_similarity` beside `_cdist_normalized_similarity`
and `Levenshtein.distance` beside `_cdist_distance`, with the same
score_cutoff when there is one; the other matrix kinds (damerau, combined,
normalized distance) have no counterpart and are timed for the module alone.

Each figure is the best of --repeat runs (time.perf_counter, wall clock),
module and peers interleaved (module, peer, peer, module, ...), all in this
one process; a ratio is module time / peer time from the same run (below 1:
the module is faster).

Reports:

- reading: each text of a 1000 x 1000 matrix read once, by the module as
  `_cdist_distance(texts, [])` (a matrix without choices reads its queries'
  reading paths and scores nothing), against each peer's romanisation of the
  same texts;
- matrices of 100 x 100 and 1000 x 1000, without and with a cutoff
  (similarity 0.8, normalized distance 0.2, distances 2): every kind at
  100 x 100, the kinds with a counterpart at 1000 x 1000, and with --full
  every kind there too (the three others take the Japanese module about
  40 s a round, which would take the default run past five minutes). The
  toneless Chinese dictionary is timed for the kinds with a counterpart only
  (the others are in the tone3 lines);
- one query against 1,000 and 10,000 choices, with the rank of the choice it
  was typed from;
- the best span of each sentence: `_partial_ratio_alignment(query, sentence, 0)`
  against `rapidfuzz.fuzz.partial_ratio_alignment` on the romanised query and
  sentence. The peer's span is in romaji (pinyin) characters, not text
  characters; for the share of spans on the named word it is mapped back
  through pykakasi's segments or pypinyin's syllables (not through cutlet's,
  which keeps no link to the text);
- `normalized_similarity` per pair of short names (2 to 6 characters; name
  i with name i + 1000), against romanising both names and
  `Levenshtein.normalized_similarity`;
- top-1 of each system in the similarity matrices without cutoff: query i was
  typed from choice i's reading, and a row counts when its best-scoring
  column is i (the first maximum wins), so speed is never bought with
  quality.

Inputs, all in bench/data: ja_words.tsv (kanji nouns and names of the whole
UniDic, 2 to 6 characters, with a reading) and zh_words.tsv (CC-CEDICT
phrases of 2 to 4 hanzi, tone3 reading), written by tools/make_bench_words.py;
the first rows are the choices. Queries are typed from the choices' readings
by bench/python/typed_readings.py: Japanese alternately hiragana and loosely
typed romaji, Chinese pinyin with tone digits (tone3 run) or without (toneless
run), some with a typing slip. ja_sentences.tsv and zh_sentences.tsv hold
everyday sentences with a short query naming a word in them. Every text is
checked to be readable by the module first: a word that is not is skipped
(and counted) and the next one taken; a sentence whose span search fails is
named and left out.

Dictionaries: the whole-dictionary bundles bundles/ja-unidic,
bundles/zh-cedict-tone3 and bundles/zh-cedict-no-tone by default; --ja,
--zh-tone3 and --zh-no-tone take another bundle (its directory or
metadata.yaml) or a payload file (.indexed or .yaml).
"""

from __future__ import annotations

import argparse
import gc
import importlib.metadata
import os
import platform
import sys
import time
import unicodedata
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable

import cutlet
import numpy as np
import pykakasi
from pypinyin import Style, lazy_pinyin
from rapidfuzz import fuzz
from rapidfuzz.distance import Levenshtein
from rapidfuzz.process import cdist

import _orvel

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
DATA = ROOT / "bench" / "data"
sys.path.insert(0, str(HERE))
from typed_readings import ja_query, toneless, zh_queries  # noqa: E402

BUNDLES = ROOT / "bundles"
SIZES = (100, 1000)
ONE_QUERY_CHOICES = (1000, 10000)
PAIRS = 1000


# --- systems -------------------------------------------------------------

@dataclass
class Peer:
    name: str
    romanise: Callable[[str], str]
    # For a romanised sentence: the text character each romaji character came
    # from, or None when the peer keeps no such link.
    char_map: Callable[[str], list[int] | None]

    def romanise_all(self, texts):
        romanise = self.romanise
        return [romanise(text) for text in texts]


def pykakasi_peer() -> Peer:
    kks = pykakasi.kakasi()

    def romanise(text):
        return "".join(item["hepburn"] for item in kks.convert(text))

    def char_map(text):
        owners, at = [], 0
        for item in kks.convert(text):
            owners += [at] * len(item["hepburn"])
            at += len(item["orig"])
        return owners

    return Peer("pykakasi", romanise, char_map)


def cutlet_peer() -> Peer:
    katsu = cutlet.Cutlet()

    def romanise(text):
        return katsu.romaji(text).lower().replace(" ", "")

    return Peer("cutlet", romanise, lambda text: None)


def is_hanzi(ch: str) -> bool:
    return "\u3400" <= ch <= "\u9fff" or "\uf900" <= ch <= "\ufaff" or ch >= "\U00020000"


def pypinyin_peer(style: Style, name: str) -> Peer:
    def romanise(text):
        return "".join(lazy_pinyin(text, style=style))

    def char_map(text):
        # lazy_pinyin gives one syllable per hanzi and one item per run of other characters.
        starts, at = [], 0
        while at < len(text):
            starts.append(at)
            if is_hanzi(text[at]):
                at += 1
            else:
                while at < len(text) and not is_hanzi(text[at]):
                    at += 1
        items = lazy_pinyin(text, style=style)
        if len(items) != len(starts):
            return None
        return [start for start, item in zip(starts, items) for _ in item]

    return Peer(name, romanise, char_map)


@dataclass
class Language:
    title: str
    dictionary: object
    peers: list[Peer]
    choices: list[str]          # word surfaces, in file order
    queries: list[str]          # query i typed from choices[i]
    query_kinds: list[str]      # what query i is ("hiragana", "romaji", "pinyin")
    sentences: list[tuple[str, str, str]]  # (query, word, sentence)
    # Matrix sizes at which the kinds without a peer are timed too.
    alone_sizes: tuple[int, ...] = SIZES
    top1: dict = field(default_factory=dict)


def load_dictionary(cls, path: Path):
    if path.is_dir():
        path = path / "metadata.yaml"
    if not path.exists():
        sys.exit(f"{path} not found: build the whole-dictionary bundles, or name a bundle or payload "
                 "with --ja / --zh-tone3 / --zh-no-tone")
    if path.name == "metadata.yaml":
        return cls.load_bundle(str(path))
    return cls.load_payload(str(path), "indexed" if path.suffix == ".indexed" else "yaml")


def dictionary_label(dictionary, path: Path) -> str:
    return dictionary.artifact_name or str(path)


# --- inputs --------------------------------------------------------------

def read_tsv(name: str) -> list[list[str]]:
    lines = (DATA / name).read_text(encoding="utf-8").splitlines()
    return [line.split("\t") for line in lines[1:] if line]


def read_both_ways(dictionary, texts):
    # Matrices with no choices read their queries and build no cell. The
    # distance kinds read a text's reading paths, the similarity kinds its
    # reading lattice, and either can fail where the other does not.
    dictionary._cdist_distance(texts, [])
    dictionary._cdist_normalized_similarity(texts, [])


def unreadable(dictionary, texts) -> set[str]:
    """The texts the dictionary cannot read."""
    try:
        read_both_ways(dictionary, list(texts))
        return set()
    except ValueError:
        pass
    bad = set()
    for text in texts:
        try:
            read_both_ways(dictionary, [text])
        except ValueError:
            bad.add(text)
    return bad


def readable_words(words, checks):
    """The words whose texts every dictionary reads, in order, and how many were left out.

    checks: (dictionary, texts of a word) pairs."""
    bad = [unreadable(dictionary, [t for word in words for t in texts_of(word)]) for dictionary, texts_of in checks]
    kept = [word for word in words
            if not any(b.intersection(texts_of(word)) for b, (_, texts_of) in zip(bad, checks))]
    return kept, len(words) - len(kept)


def searchable_sentences(dictionary, rows, query_of=lambda q: q):
    """The (query, word, sentence) rows whose span search the dictionary completes; the rest are named."""
    kept = []
    for query, word, sentence in rows:
        try:
            dictionary._partial_ratio_alignment(query_of(query), sentence, 0)
        except ValueError as error:
            print(f"  sentence left out, the span search failed: {sentence} ({error})")
            continue
        kept.append((query, word, sentence))
    return kept


# --- timing --------------------------------------------------------------

def race(calls, repeat):
    """Best time and last result of each call, the calls interleaved in each round."""
    best = {name: float("inf") for name, _ in calls}
    results = {}
    for _ in range(repeat):
        for name, call in calls:
            gc.collect()
            start = time.perf_counter()
            result = call()
            elapsed = time.perf_counter() - start
            best[name] = min(best[name], elapsed)
            results[name] = result
            del result
    return best, results


def fmt_time(seconds: float) -> str:
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.1f} ms"
    return f"{seconds * 1e6:.1f} us"


def fmt_ratio(ours: float, theirs: float) -> str:
    return f"{ours / theirs:.2f}x"


def peer_cells(peers, best, module_time, scale=1.0):
    return "".join(f"   {p.name} {fmt_time(best[p.name] * scale):>9} ({fmt_ratio(module_time, best[p.name])})"
                   for p in peers)


def pad(text: str, width: int) -> str:
    # Wide (kana, kanji) characters take two columns of a terminal.
    return text + " " * max(0, width - sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text))


def percent(hits, total) -> str:
    return f"{100.0 * hits / total:5.1f}%" if total else "   - "


# --- reports -------------------------------------------------------------

KINDS = [
    # method, cutoff, peer scorer (None: no counterpart)
    ("normalized_similarity", 0.8, Levenshtein.normalized_similarity),
    ("distance", 2, Levenshtein.distance),
    ("damerau_distance", 2, None),
    ("combined_distance", 2, None),
    ("normalized_distance", 0.2, None),
]


def report_reading(lang: Language, repeat):
    n = max(SIZES)
    texts = lang.queries[:n] + lang.choices[:n]
    calls = [("module", lambda: lang.dictionary._cdist_distance(texts, []))]
    calls += [(p.name, lambda p=p: p.romanise_all(texts)) for p in lang.peers]
    best, _ = race(calls, repeat)
    per = 1.0 / len(texts)
    print(f"  each of {len(texts)} texts read once, per text: module {fmt_time(best['module'] * per):>9}"
          + peer_cells(lang.peers, best, best["module"], per))


def top1(matrix, kinds):
    best = np.asarray(matrix).argmax(axis=1)  # first maximum wins
    hits = best == np.arange(len(best))
    by_kind = {}
    for kind in dict.fromkeys(kinds):
        rows = [i for i, k in enumerate(kinds) if k == kind]
        by_kind[kind] = (int(hits[rows].sum()), len(rows))
    return int(hits.sum()), len(best), by_kind


def report_matrices(lang: Language, repeat):
    for n in SIZES:
        queries, choices = lang.queries[:n], lang.choices[:n]
        print(f"  {n} x {n}")
        left_out = []
        for method, cutoff, scorer in KINDS:
            if scorer is None and n not in lang.alone_sizes:
                left_out.append(method)
                continue
            for use_cutoff in (False, True):
                kwargs = {"score_cutoff": cutoff} if use_cutoff else {}
                calls = [("module", lambda: getattr(lang.dictionary, "_cdist_" + method)(queries, choices, **kwargs))]
                if scorer is not None:
                    for p in lang.peers:
                        calls.append((p.name, lambda p=p: cdist(p.romanise_all(queries), p.romanise_all(choices),
                                                                 scorer=scorer, workers=1, **kwargs)))
                best, results = race(calls, repeat)
                cells = peer_cells(lang.peers, best, best["module"]) if scorer else ""
                label = f"{method} <= {cutoff}" if use_cutoff and "distance" in method else (
                    f"{method} >= {cutoff}" if use_cutoff else method)
                print(f"    {label:<30} module {fmt_time(best['module']):>9}{cells}")
                if method == "normalized_similarity" and not use_cutoff:
                    lang.top1[n] = {name: top1(matrix, lang.query_kinds[:n]) for name, matrix in results.items()}
        if left_out and lang.alone_sizes:
            print(f"    ({', '.join(left_out)}: with --full)")


def report_top1(lang: Language):
    for n, systems in lang.top1.items():
        parts = []
        for name, (hits, total, by_kind) in systems.items():
            kinds = ", ".join(f"{k} {percent(h, t).strip()}" for k, (h, t) in by_kind.items())
            parts.append(f"{name} {percent(hits, total).strip()}" + (f" ({kinds})" if len(by_kind) > 1 else ""))
        print(f"  {n} x {n}: " + "   ".join(parts))


def rank_of_first(scores) -> int:
    scores = np.asarray(scores, dtype=float)
    return int((scores > scores[0]).sum()) + 1


def report_one_query(lang: Language, repeat, rows=(0,)):
    for n in ONE_QUERY_CHOICES:
        choices = lang.choices[:n]
        for row in rows:
            query = lang.queries[row]
            # The choice the query was typed from goes first, so its rank is that of column 0.
            ordered = [choices[row]] + choices[:row] + choices[row + 1:]
            calls = [("module", lambda: lang.dictionary._cdist_normalized_similarity([query], ordered))]
            for p in lang.peers:
                calls.append((p.name, lambda p=p: cdist([p.romanise(query)], p.romanise_all(ordered),
                                                        scorer=Levenshtein.normalized_similarity, workers=1)))
            best, results = race(calls, repeat)
            ranks = "  ".join(f"{name} {rank_of_first(matrix[0])}" for name, matrix in results.items())
            print(f"    {lang.query_kinds[row]:<8} {pad(repr(query), 18)} x {n:>5}: module {fmt_time(best['module']):>9}"
                  + peer_cells(lang.peers, best, best["module"]) + f"   rank of its word: {ranks}")


def overlaps(start, end, word_start, word_end) -> bool:
    return start < word_end and word_start < end


def report_spans(lang: Language, repeat, query_of=lambda q: q):
    rows = lang.sentences
    queries = [query_of(q) for q, _, _ in rows]
    sentences = [s for _, _, s in rows]

    def module():
        return [lang.dictionary._partial_ratio_alignment(q, s, 0) for q, s in zip(queries, sentences)]

    def peer(p):
        return [fuzz.partial_ratio_alignment(p.romanise(q), p.romanise(s)) for q, s in zip(queries, sentences)]

    calls = [("module", module)] + [(p.name, lambda p=p: peer(p)) for p in lang.peers]
    best, results = race(calls, repeat)
    per = 1.0 / len(rows)
    # Spans on the named word: the module's in text characters, a peer's mapped back from romaji.
    on_word = {"module": sum(overlaps(found[3], found[4], s.find(w), s.find(w) + len(w))
                             for found, (_, w, s) in zip(results["module"], rows))}
    for p in lang.peers:
        hits = 0
        for found, (_, w, s) in zip(results[p.name], rows):
            owners = p.char_map(s)
            if owners is None:
                hits = None
                break
            if found.dest_end > found.dest_start:
                start, end = owners[found.dest_start], owners[found.dest_end - 1] + 1
                hits += overlaps(start, end, s.find(w), s.find(w) + len(w))
        on_word[p.name] = hits
    print(f"    {len(rows)} sentences, per sentence: module {fmt_time(best['module'] * per):>9}"
          + peer_cells(lang.peers, best, best["module"], per))
    print("    span on the named word: " + "   ".join(
        f"{name} {'-' if hits is None else percent(hits, len(rows)).strip()}" for name, hits in on_word.items()))


def report_pairs(lang: Language, repeat):
    names = lang.choices[:2 * PAIRS]
    pairs = list(zip(names[:PAIRS], names[PAIRS:]))

    def module():
        similarity = lang.dictionary.normalized_similarity
        return [similarity(a, b) for a, b in pairs]

    def peer(p):
        romanise, similarity = p.romanise, Levenshtein.normalized_similarity
        return [similarity(romanise(a), romanise(b)) for a, b in pairs]

    calls = [("module", module)] + [(p.name, lambda p=p: peer(p)) for p in lang.peers]
    best, _ = race(calls, repeat)
    per = 1.0 / len(pairs)
    print(f"    {len(pairs)} pairs of names, per pair: module {fmt_time(best['module'] * per):>9}"
          + peer_cells(lang.peers, best, best["module"], per))


# --- main ----------------------------------------------------------------

def version(package: str) -> str:
    try:
        return importlib.metadata.version(package)
    except importlib.metadata.PackageNotFoundError:
        return "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3, help="runs per figure, the best kept (default 3)")
    parser.add_argument("--full", action="store_true",
                        help="time the kinds without a peer at 1000 x 1000 too (about two minutes more)")
    parser.add_argument("--ja", type=Path, default=BUNDLES / "ja-unidic",
                        help="Japanese bundle or payload (default bundles/ja-unidic)")
    parser.add_argument("--zh-tone3", type=Path, default=BUNDLES / "zh-cedict-tone3",
                        help="Chinese tone3 bundle or payload (default bundles/zh-cedict-tone3)")
    parser.add_argument("--zh-no-tone", type=Path, default=BUNDLES / "zh-cedict-no-tone",
                        help="Chinese toneless bundle or payload (default bundles/zh-cedict-no-tone)")
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    started = time.perf_counter()

    ja = load_dictionary(_orvel.JapaneseDictionary, args.ja)
    zh3 = load_dictionary(_orvel.ChineseDictionary, args.zh_tone3)
    zh0 = load_dictionary(_orvel.ChineseDictionary, args.zh_no_tone)
    print(f"orvel {_orvel.__version__} (Python {platform.python_version()}, {os.cpu_count()} cores); peers: "
          + ", ".join(f"{p} {version(p)}" for p in ("pykakasi", "cutlet", "fugashi", "unidic-lite", "pypinyin",
                                                      "rapidfuzz")))
    print(f"dictionaries: {dictionary_label(ja, args.ja)}, {dictionary_label(zh3, args.zh_tone3)}, "
          f"{dictionary_label(zh0, args.zh_no_tone)}")
    wanted = max(max(ONE_QUERY_CHOICES), 2 * PAIRS, max(SIZES))

    ja_words, ja_skipped = readable_words(read_tsv("ja_words.tsv"), [
        (ja, lambda w: (w[0], ja_query(w[0], w[1], hiragana=True), ja_query(w[0], w[1], hiragana=False)))])
    zh_words, zh_skipped = readable_words(read_tsv("zh_words.tsv"), [
        (zh3, lambda w: (w[0], zh_queries(w[0], w[1])[0])), (zh0, lambda w: (w[0], zh_queries(w[0], w[1])[1]))])
    if len(ja_words) < wanted or len(zh_words) < wanted:
        sys.exit(f"too few readable words: {len(ja_words)} Japanese, {len(zh_words)} Chinese, {wanted} needed")
    ja_words, zh_words = ja_words[:wanted], zh_words[:wanted]
    ja_sentences = searchable_sentences(ja, read_tsv("ja_sentences.tsv"))
    zh_sentences = searchable_sentences(zh3, read_tsv("zh_sentences.tsv"))
    zh_sentences = searchable_sentences(zh0, zh_sentences, toneless)

    alone_sizes = SIZES if args.full else SIZES[:1]
    hiragana = [i % 2 == 0 for i in range(wanted)]
    japanese = Language(
        "Japanese", ja, [pykakasi_peer(), cutlet_peer()], [w[0] for w in ja_words],
        [ja_query(w[0], w[1], hiragana=h) for w, h in zip(ja_words, hiragana)],
        ["hiragana" if h else "romaji" for h in hiragana], ja_sentences, alone_sizes)
    typed = [zh_queries(w[0], w[1]) for w in zh_words]
    chinese_tone3 = Language(
        "Chinese, tone3", zh3, [pypinyin_peer(Style.TONE3, "pypinyin-TONE3")], [w[0] for w in zh_words],
        [t[0] for t in typed], ["pinyin"] * wanted, zh_sentences, alone_sizes)
    # The toneless dictionary is timed beside its peer only: the other kinds are in the tone3 lines.
    chinese_no_tone = Language(
        "Chinese, toneless", zh0, [pypinyin_peer(Style.NORMAL, "pypinyin-NORMAL")], [w[0] for w in zh_words],
        [t[1] for t in typed], ["pinyin"] * wanted, zh_sentences, ())
    languages = [japanese, chinese_tone3, chinese_no_tone]
    for lang in languages:
        for p in lang.peers:  # loads the peer's own dictionaries before any timing
            p.romanise(lang.choices[0])

    print(f"best of {args.repeat}, wall clock; ratio = module / peer (below 1: module faster); "
          f"words skipped as unreadable: {ja_skipped} Japanese, {zh_skipped} Chinese")
    print("queries: typed readings of the choices (Japanese: half hiragana, half loosely typed romaji; "
          "Chinese: pinyin); choices: kanji nouns and names (Japanese), CC-CEDICT phrases (Chinese)")

    for lang in languages:
        print(f"\n== {lang.title}: reading each text once")
        report_reading(lang, args.repeat)
    for lang in languages:
        print(f"\n== {lang.title}: matrices (cutoffs: similarity 0.8, normalized distance 0.2, distances 2)")
        report_matrices(lang, args.repeat)
    for lang in languages:
        print(f"\n== {lang.title}: top-1 (similarity matrix; row i counts when its first best column is i)")
        report_top1(lang)
    for lang in languages:
        print(f"\n== {lang.title}: one query against 1,000 and 10,000 choices (similarity)")
        report_one_query(lang, args.repeat, rows=(0, 1) if lang is japanese else (0,))
    print("\n== Japanese: best span per sentence (_partial_ratio_alignment(query, sentence, 0))")
    report_spans(japanese, args.repeat)
    print("\n== Chinese, tone3: best span per sentence")
    report_spans(chinese_tone3, args.repeat)
    print("\n== Chinese, toneless: best span per sentence")
    report_spans(chinese_no_tone, args.repeat, toneless)
    for lang in languages:
        print(f"\n== {lang.title}: normalized_similarity per pair of short names")
        report_pairs(lang, args.repeat)
    print(f"\ntotal {time.perf_counter() - started:.0f} s")


if __name__ == "__main__":
    main()
