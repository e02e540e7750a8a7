#!/usr/bin/env python3
"""Makes the word lists of bench/python/dictionary_peers.py from the YAML payloads.

    build/venv-3.11/bin/python tools/make_bench_words.py UNIDIC_YAML CEDICT_TONE3_YAML CEDICT_NO_TONE_YAML

UNIDIC_YAML is the whole UniDic reading-index YAML source (not the
40,000-surface sample); CEDICT_TONE3_YAML and CEDICT_NO_TONE_YAML are the two
views of the CC-CEDICT YAML source. Run it with a Python where the module and
PyYAML are installed (the venv of scripts/bench.sh has both): every word, and
every query that bench/python/typed_readings.py types for it, is checked to
be readable by the module through dictionaries loaded from the same files.

Writes, into --out (default bench/data):

- ja_words.tsv: surface and reading (katakana). Surfaces are 2 to 6 CJK
  ideographs (the iteration mark 々 counts as one): the dictionary's kanji
  nouns and names.
- zh_words.tsv: surface (2 to 4 hanzi) and tone3 reading; the toneless
  reading is the tone3 one without its digits (checked against the toneless
  view).

Words are drawn with a fixed seed from every eligible surface, in the drawn
order; a surface's reading is one of its readings, drawn too. No two words of
a list share a reading (for Chinese, a toneless reading), so in a matrix
whose query i was typed from word i no other column reads the same. A word
the module cannot read, or whose queries it cannot read, is left out.
Re-running the tool on the same files gives the same lists.
"""

from __future__ import annotations

import argparse
import random
import sys
import unicodedata
from pathlib import Path

import yaml

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench" / "python"))
from typed_readings import ja_query, toneless, zh_queries  # noqa: E402

SEED = 20261213
JA_PAYLOAD_TYPE = "orvel.unidic.reading-index.surface-readings"
ZH_PAYLOAD_TYPE = "orvel.zh.reading-index.surface-readings"


# --- reading the YAML payloads ---------------------------------------------

def payload_entries(path: Path, payload_type: str):
    """(surface, readings) of each entry, in file order.

    The payloads are PyYAML output with one entry as a two-line block; a
    block of that plain shape is split by hand (the whole UniDic takes a
    minute through yaml's own loader), any other block goes through
    yaml.safe_load."""
    with path.open(encoding="utf-8") as stream:
        header = []
        for line in stream:
            if line.startswith("entries:"):
                break
            header.append(line)
        head = yaml.safe_load("".join(header))
        if head.get("payload_type") != payload_type:
            raise SystemExit(f"{path}: payload_type {head.get('payload_type')!r}, expected {payload_type!r}")
        block: list[str] = []
        for line in stream:
            if line.startswith("  - ") and block:
                yield parse_block(block)
                block = []
            block.append(line)
        if block:
            yield parse_block(block)


def parse_block(lines: list[str]) -> tuple[str, list[str]]:
    if (len(lines) == 2 and lines[0].startswith("  - surface: ") and lines[1].startswith("    readings: [")
            and lines[1].rstrip("\n").endswith("]") and not any(q in "".join(lines) for q in "'\"\\")):
        surface = lines[0][len("  - surface: "):].rstrip("\n")
        readings = lines[1].rstrip("\n")[len("    readings: ["):-1].split(", ")
        return surface, readings
    (entry,) = yaml.safe_load("".join(line[2:] for line in lines))
    return str(entry["surface"]), [str(r) for r in entry["readings"]]


def is_ideograph(ch: str) -> bool:
    if ch == "々":
        return True
    name = unicodedata.name(ch, "")
    return name.startswith("CJK UNIFIED IDEOGRAPH") or name.startswith("CJK COMPATIBILITY IDEOGRAPH")


def ideograph_word(surface: str, shortest: int, longest: int) -> bool:
    return shortest <= len(surface) <= longest and all(is_ideograph(ch) for ch in surface)


# --- drawing the lists ------------------------------------------------------

def readable(dictionary, text: str) -> bool:
    # Matrices with no choices read their queries and build no cell. The
    # distance kinds read a text's reading paths, the similarity kinds its
    # reading lattice, and either can fail where the other does not.
    try:
        dictionary._cdist_distance([text], [])
        dictionary._cdist_normalized_similarity([text], [])
    except ValueError:
        return False
    return True


def draw_japanese(path: Path, count: int, orvel) -> list[tuple[str, str]]:
    candidates = [(s, r) for s, r in payload_entries(path, JA_PAYLOAD_TYPE) if ideograph_word(s, 2, 6)]
    ja = orvel.JapaneseDictionary.load_payload(str(path), "yaml")
    rng = random.Random(SEED)
    rng.shuffle(candidates)
    taken: set[str] = set()
    rows = []
    for surface, readings in candidates:
        if len(rows) == count:
            break
        if taken.intersection(readings):
            continue
        reading = rng.choice(readings)
        texts = [surface, ja_query(surface, reading, hiragana=True), ja_query(surface, reading, hiragana=False)]
        if not all(text and readable(ja, text) for text in texts):
            print(f"left out {surface} {reading}: the module cannot read {texts}")
            continue
        taken.update(readings)
        rows.append((surface, reading))
    return rows


def draw_chinese(tone3_path: Path, no_tone_path: Path, count: int, orvel) -> list[tuple[str, str]]:
    no_tone = dict(payload_entries(no_tone_path, ZH_PAYLOAD_TYPE))
    candidates = [(s, r) for s, r in payload_entries(tone3_path, ZH_PAYLOAD_TYPE) if ideograph_word(s, 2, 4)]
    zh_tone3 = orvel.ChineseDictionary.load_payload(str(tone3_path), "yaml")
    zh_no_tone = orvel.ChineseDictionary.load_payload(str(no_tone_path), "yaml")
    rng = random.Random(SEED)
    rng.shuffle(candidates)
    taken: set[str] = set()
    rows = []
    for surface, readings in candidates:
        if len(rows) == count:
            break
        plain = no_tone.get(surface, [])
        # Letters and tone digits only: no erhua commas or middle dots to type.
        if taken.intersection(plain) or not all(c.isascii() and c.isalnum() for r in readings for c in r):
            continue
        reading = rng.choice(readings)
        if toneless(reading) not in plain:
            raise SystemExit(f"{surface}: {reading} has no toneless reading among {plain}")
        query_tone3, query_no_tone = zh_queries(surface, reading)
        if not (readable(zh_tone3, surface) and readable(zh_tone3, query_tone3)
                and readable(zh_no_tone, surface) and readable(zh_no_tone, query_no_tone)):
            print(f"left out {surface} {reading}: the module cannot read {surface}, {query_tone3} or {query_no_tone}")
            continue
        taken.update(plain)
        rows.append((surface, reading))
    return rows


def write_tsv(path: Path, header: tuple[str, ...], rows) -> None:
    with path.open("w", encoding="utf-8", newline="\n") as out:
        out.write("\t".join(header) + "\n")
        for row in rows:
            out.write("\t".join(row) + "\n")
    print(f"wrote {path.relative_to(ROOT) if path.is_relative_to(ROOT) else path}: {len(rows)} rows")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("unidic", type=Path, help="the whole UniDic YAML source")
    parser.add_argument("cedict_tone3", type=Path, help="the CC-CEDICT YAML source, tone3 view")
    parser.add_argument("cedict_no_tone", type=Path, help="the CC-CEDICT YAML source, no-tone view")
    parser.add_argument("--out", type=Path, default=ROOT / "bench" / "data")
    parser.add_argument("--ja", type=int, default=12000, help="Japanese words (default 12000)")
    parser.add_argument("--zh", type=int, default=12000, help="Chinese words (default 12000)")
    args = parser.parse_args()
    try:
        import _orvel
    except ImportError:
        sys.exit("the module is not installed in this Python: run the tool with the venv's python")
    args.out.mkdir(parents=True, exist_ok=True)
    write_tsv(args.out / "ja_words.tsv", ("surface", "reading"),
              draw_japanese(args.unidic, args.ja, _orvel))
    write_tsv(args.out / "zh_words.tsv", ("surface", "tone3"),
              draw_chinese(args.cedict_tone3, args.cedict_no_tone, args.zh, _orvel))


if __name__ == "__main__":
    main()
