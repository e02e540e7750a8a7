"""Data shared by the dictionary and bundle tests: the payloads and bundles they load.

The small payloads of tests/data hold the words the tests use: 東京 (トウキョウ),
日本 (ニポン, ニホン, ニッポン), 北京 (bei3jing1), 重庆 (chong2qing4), 行 (hang2,
heng2, xing2), ...
"""

from pathlib import Path

import _orvel

ROOT = Path(__file__).resolve().parents[2]
JA_SMALL = ROOT / "tests" / "data" / "unidic" / "small.yaml"
ZH_SMALL = ROOT / "tests" / "data" / "cedict" / "small-tone3.yaml"
ZH_SMALL_NO_TONE = ROOT / "tests" / "data" / "cedict" / "small-no-tone.yaml"
BUNDLES = ROOT / "bundles"
# The whole dictionaries, as users load them.
JA_UNIDIC_BUNDLE = BUNDLES / "ja-unidic"
ZH_TONE3_BUNDLE = BUNDLES / "zh-cedict-tone3"
ZH_NO_TONE_BUNDLE = BUNDLES / "zh-cedict-no-tone"
# 40,000 surfaces of UniDic, which load in a fraction of the time; the
# recorded values were recorded with it.
JA_SAMPLE_BUNDLE = BUNDLES / "ja-unidic-sample"

JA_UNREADABLE = "unsupported character"
ZH_UNREADABLE = "unsupported direct pinyin input"


def limit_message(dictionary, field, value, limit):
    family = "UniDic artifact" if isinstance(dictionary, _orvel.JapaneseDictionary) else "zh artifact"
    return f"{family} {field} length/count {value} exceeds limit {limit}"
