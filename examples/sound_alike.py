#!/usr/bin/env python3
"""Sound-alike scoring with the whole dictionaries shipped in bundles/.

    python3 examples/sound_alike.py [--bundles DIR]

Loads the whole UniDic and the whole CC-CEDICT (both pinyin views), then
shows how alike names and words sound, ranks choices for a query, and finds
the stretch of a sentence that sounds most like a query. Last, it shows which
of these texts the 40,000-surface UniDic sample (bundles/ja-unidic-sample)
cannot read.
"""

import argparse
import time
from pathlib import Path

import _orvel

BUNDLES = Path(__file__).resolve().parent.parent / "bundles"

JAPANESE_PAIRS = [("東京", "とうきょう"), ("東京", "tokyo"), ("日本", "にっぽん"), ("太郎", "たろう"),
                  ("健太", "kenta"), ("佐々木", "ささき"), ("斎藤", "佐藤"), ("渋谷駅", "しぶやえき")]
JAPANESE_SENTENCES = [("けんた", "太郎は健太と渋谷駅で待ち合わせた"),
                      ("sasaki", "来週、佐々木さんと井上さんが京都へ行く"),
                      ("こーひー", "鈴木さんは毎朝コーヒーを飲みます")]
CHINESE_PAIRS = [("北京", "beijing"), ("王伟", "wangwei"), ("王伟", "wang2wei3"), ("李娜", "lina"),
                 ("重庆", "chongqing"), ("北京", "背景")]
CHINESE_SENTENCES = [("wangwei", "我的同事王伟明天去上海出差"), ("lina", "李娜在北京大学读书")]


def loaded(cls, path):
    start = time.perf_counter()
    dictionary = cls.load_bundle(str(path))
    print(f"  {dictionary.artifact_name} ({dictionary.source_name}) in {time.perf_counter() - start:.2f} s")
    return dictionary


def show_pairs(dictionary, pairs):
    for left, right in pairs:
        distance = dictionary.distance(left, right)
        similarity = dictionary.normalized_similarity(left, right)
        print(f"  {left} ~ {right}: distance {distance}, similarity {similarity:.3f}")


def show_ranking(dictionary, query, choices):
    # One row per query, one similarity per choice.
    [row] = dictionary._cdist_normalized_similarity([query], choices)
    print(f"  {query}:")
    for score, choice in sorted(zip(row, choices), key=lambda item: -item[0]):
        print(f"    {score:.3f}  {choice}")


def show_alignment(dictionary, query, sentence):
    found = dictionary._partial_ratio_alignment(query, sentence, 0)
    if found is None:
        print(f"  {query} in {sentence}: nothing sounds alike")
        return
    score, _, _, start, end = found
    marked = f"{sentence[:start]}[{sentence[start:end]}]{sentence[end:]}"
    print(f"  {query} in {marked}: similarity {score:.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bundles", type=Path, default=BUNDLES, help="directory holding the bundles")
    args = parser.parse_args()

    print("Loading (each load verifies the bundle's payload digest and checksum):")
    ja = loaded(_orvel.JapaneseDictionary, args.bundles / "ja-unidic")
    zh = loaded(_orvel.ChineseDictionary, args.bundles / "zh-cedict-tone3")
    zh_no_tone = loaded(_orvel.ChineseDictionary, args.bundles / "zh-cedict-no-tone")
    print()

    print("Japanese, read as romaji:")
    show_pairs(ja, JAPANESE_PAIRS)
    print("Chinese, pinyin with tone digits (zh-cedict-tone3):")
    show_pairs(zh, CHINESE_PAIRS)
    print("Chinese, pinyin without tones (zh-cedict-no-tone), for typed toneless pinyin:")
    show_pairs(zh_no_tone, CHINESE_PAIRS)
    print()

    print("Choices ranked by how alike they sound:")
    show_ranking(ja, "さいとう", ["佐藤", "斎藤", "齋藤", "加藤", "伊藤", "西藤"])
    show_ranking(zh_no_tone, "beijing", ["北京", "南京", "背景", "上海", "北极", "贝京"])
    print()

    print("The stretch of a sentence that sounds most like a query:")
    for query, sentence in JAPANESE_SENTENCES:
        show_alignment(ja, query, sentence)
    for query, sentence in CHINESE_SENTENCES:
        show_alignment(zh_no_tone, query, sentence)
    print()

    print("What the 40,000-surface UniDic sample cannot read:")
    sample = _orvel.JapaneseDictionary.load_bundle(str(args.bundles / "ja-unidic-sample"))
    texts = [left for left, _ in JAPANESE_PAIRS] + [sentence for _, sentence in JAPANESE_SENTENCES]
    for text in texts:
        try:
            sample._cdist_distance([text], [])  # reads the text, computes nothing
        except ValueError as e:
            print(f"  {text}: {e}")


if __name__ == "__main__":
    main()
