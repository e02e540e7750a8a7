#!/usr/bin/env python3
"""Ranks lists of names by how alike they sound to a typed query, with the
whole UniDic and the whole CC-CEDICT (its no-tone view, which suits pinyin
typed without tone digits).

    python3 examples/rank_names.py [--bundles DIR]
"""

import argparse
from pathlib import Path

import _orvel

BUNDLES = Path(__file__).resolve().parent.parent / "bundles"

FAMILY_NAMES = ["佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤",
                "吉田", "山田", "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水"]
GIVEN_NAMES = ["太郎", "健太", "賢太", "健一", "健二", "翔太", "拓也", "大輔", "誠", "健"]
CHINESE_NAMES = ["张伟", "王伟", "王维", "汪伟", "王薇", "黄伟", "魏王", "王磊", "李娜", "丽娜", "林娜"]


def ranked(dictionary, query, names, top):
    """The `top` names most like the query, best first (ties keep list order)."""
    # One row per query, one similarity (0.0 to 1.0) per name.
    [scores] = dictionary._cdist_normalized_similarity([query], names)
    return sorted(zip(scores, names), key=lambda pair: -pair[0])[:top]


def show(dictionary, query, names, top=5):
    print(f"{query}:")
    for score, name in ranked(dictionary, query, names, top):
        print(f"  {score:.3f}  {name}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bundles", type=Path, default=BUNDLES, help="directory holding the bundles")
    args = parser.parse_args()
    ja = _orvel.JapaneseDictionary.load_bundle(str(args.bundles / "ja-unidic"))
    zh = _orvel.ChineseDictionary.load_bundle(str(args.bundles / "zh-cedict-no-tone"))

    # Typed romaji is compared as typed, capitals included: lower-case it.
    for query in ("satou", "Sasaki", "はやし"):
        show(ja, query.lower(), FAMILY_NAMES)
    show(ja, "kenta", GIVEN_NAMES)
    for query in ("wangwei", "li na"):
        show(zh, query, CHINESE_NAMES)


if __name__ == "__main__":
    main()
