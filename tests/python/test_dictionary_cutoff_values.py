"""A cutoff only replaces values beyond it: every dictionary method with a
cutoff gives the value without one, under the cutoff rule, although the
cutoff lets the kernels leave out work that cannot reach it."""

import math
import random

import pytest

from dictionary_data import JA_UNIDIC_BUNDLE, ZH_TONE3_BUNDLE

import _orvel

# Names, words and typed readings with slips: lengths near and far from
# each other, shared and foreign letters.
JA_TEXTS = ["東京", "京都", "とうきょう", "tokyo", "toukyou", "きょうと", "kyouto", "大阪", "おおさか", "oosaka",
            "日本", "にっぽん", "nihon", "山田", "やまだ", "yamada", "田中", "tanaka", "たなか", "新聞", "しんぶん",
            "shinbun", "図書館", "としょかん", "toshokan", "東京都庁", "ai", "a", "kyoutotoukyou"]
ZH_TEXTS = ["北京", "bei3jing1", "beijing", "上海", "shang4hai3", "中国", "zhong1guo2", "zhongguo", "银行",
            "yin2hang2", "长城", "chang2cheng2", "大学", "da4xue2", "学生", "xue2sheng1", "你好", "ni3hao3", "a",
            "zhong1guo2yin2hang2"]


@pytest.fixture(scope="module", params=["ja", "zh"])
def case(request):
    if request.param == "ja":
        return _orvel.JapaneseDictionary.load_bundle(str(JA_UNIDIC_BUNDLE)), JA_TEXTS
    return _orvel.ChineseDictionary.load_bundle(str(ZH_TONE3_BUNDLE)), ZH_TEXTS


def similarity_rule(value, cutoff):
    return value if value >= cutoff else 0.0


def distance_rule(value, cutoff):
    return value if value <= cutoff else 1.0


def count_rule(value, cutoff):
    return value if value <= cutoff else cutoff + 1


@pytest.mark.parametrize("cutoff", [0.0, 0.3, 0.5, 0.7, 0.8, 0.9, 1.0])
def test_float_cutoffs_keep_the_values_they_let_through(case, cutoff):
    dictionary, texts = case
    similarities = dictionary._cdist_normalized_similarity(texts, texts)
    distances = dictionary._cdist_normalized_distance(texts, texts)
    assert dictionary._cdist_normalized_similarity(texts, texts, score_cutoff=cutoff) == [
        [similarity_rule(v, cutoff) for v in row] for row in similarities]
    assert dictionary._cdist_normalized_distance(texts, texts, score_cutoff=1.0 - cutoff) == [
        [distance_rule(v, 1.0 - cutoff) for v in row] for row in distances]
    rng = random.Random(int(cutoff * 10))
    for _ in range(60):
        i, j = rng.randrange(len(texts)), rng.randrange(len(texts))
        assert dictionary.normalized_similarity(texts[i], texts[j], score_cutoff=cutoff) == \
            similarity_rule(similarities[i][j], cutoff)
        assert dictionary.ratio(texts[i], texts[j], score_cutoff=cutoff) == similarity_rule(similarities[i][j], cutoff)
        assert dictionary.normalized_distance(texts[i], texts[j], score_cutoff=1.0 - cutoff) == \
            distance_rule(distances[i][j], 1.0 - cutoff)


@pytest.mark.parametrize("cutoff", [0, 1, 2, 4])
def test_integer_cutoffs_keep_the_values_they_let_through(case, cutoff):
    dictionary, texts = case
    for name in ("_cdist_distance", "_cdist_damerau_distance", "_cdist_combined_distance"):
        method = getattr(dictionary, name)
        exact = method(texts, texts)
        assert method(texts, texts, score_cutoff=cutoff) == [[count_rule(v, cutoff) for v in row] for row in exact]


def nearby(value):
    """The value and the floats one step either side of it, within 0 to 1."""
    return [c for c in (math.nextafter(value, -1.0), value, math.nextafter(value, 2.0)) if 0.0 <= c <= 1.0]


def test_float_cutoffs_on_long_texts():
    # Texts of hundreds of pinyin letters go past the packed kernels to the
    # lattice programme, whose band the cutoff narrows: the values at the
    # cutoff, one step either side of it and far from it stay under the rule.
    dictionary = _orvel.ChineseDictionary.load_bundle(str(ZH_TONE3_BUNDLE))
    first = "我每天早上都坐地铁去公司上班。" * 8
    second = "周末我们一家人去公园散步，天气很好。" * 6
    texts = [first, first[:50] + "他" + first[51:], first[:30] + first[40:] + "北京", second, second + first[:20]]
    similarities = dictionary._cdist_normalized_similarity(texts, texts)
    for i, left in enumerate(texts):
        for j, right in enumerate(texts):
            value = similarities[i][j]
            for cutoff in nearby(value) + [0.2, 0.9]:
                assert dictionary.normalized_similarity(left, right, score_cutoff=cutoff) == \
                    similarity_rule(value, cutoff), (i, j, cutoff)
                assert dictionary.normalized_distance(left, right, score_cutoff=1.0 - cutoff) == \
                    distance_rule(1.0 - value, 1.0 - cutoff), (i, j, cutoff)
    for cutoff in sorted({v for row in similarities for v in row}):
        assert dictionary._cdist_normalized_similarity(texts, texts, score_cutoff=cutoff) == [
            [similarity_rule(v, cutoff) for v in row] for row in similarities]
