"""The dictionary bundles shipped in bundles/ load, verify and read real words:
the whole UniDic, the whole CC-CEDICT in both pinyin views, and the UniDic
sample the recorded-value tests use."""

import re

import pytest

import _orvel
from dictionary_data import BUNDLES, JA_SAMPLE_BUNDLE, JA_UNIDIC_BUNDLE, ZH_NO_TONE_BUNDLE, ZH_TONE3_BUNDLE

Ja = _orvel.JapaneseDictionary
Zh = _orvel.ChineseDictionary

# Per bundle: class, names (artifact, source, reading field or pinyin view),
# and the entry count and canonical checksum published with the dictionary
# data it was made from. load_bundle checks the payload against both.
SHIPPED = [
    (JA_UNIDIC_BUNDLE, Ja, ("ja-unidic", "UniDic", "kana"), 663935,
     "d96c3a296cf522afad7f94ffa4a4e25d38a2bb19b15f9226716ead7b60fb12ee"),
    (JA_SAMPLE_BUNDLE, Ja, ("ja-unidic-sample", "UniDic", "kana"), 40000,
     "867c39b0a0a090751f077c37b60d17698a88e84066042754f3dddaeed3e82f07"),
    (ZH_TONE3_BUNDLE, Zh, ("zh-cedict-tone3", "CC-CEDICT", "tone3"), 198075,
     "88ff1b834a9172261f4317b6fb92ce74056f5e4e359cd7682970eb21082bacfa"),
    (ZH_NO_TONE_BUNDLE, Zh, ("zh-cedict-no-tone", "CC-CEDICT", "no-tone"), 198075,
     "248de2d3929696a95ecf732babb0d6ea6ece6a649fa0cca72fb91c63b27ffde8"),
]

# The twenty commonest family names, and twenty of the commonest given names
# (ten men's, ten women's), with their readings.
FAMILY_NAMES = [
    ("佐藤", "さとう"), ("鈴木", "すずき"), ("高橋", "たかはし"), ("田中", "たなか"), ("伊藤", "いとう"),
    ("渡辺", "わたなべ"), ("山本", "やまもと"), ("中村", "なかむら"), ("小林", "こばやし"), ("加藤", "かとう"),
    ("吉田", "よしだ"), ("山田", "やまだ"), ("佐々木", "ささき"), ("山口", "やまぐち"), ("松本", "まつもと"),
    ("井上", "いのうえ"), ("木村", "きむら"), ("林", "はやし"), ("斎藤", "さいとう"), ("清水", "しみず"),
]
GIVEN_NAMES = [
    ("清", "きよし"), ("誠", "まこと"), ("茂", "しげる"), ("博", "ひろし"), ("浩", "ひろし"),
    ("実", "みのる"), ("勇", "いさむ"), ("修", "おさむ"), ("進", "すすむ"), ("隆", "たかし"),
    ("和子", "かずこ"), ("幸子", "さちこ"), ("洋子", "ようこ"), ("恵子", "けいこ"), ("節子", "せつこ"),
    ("京子", "きょうこ"), ("美智子", "みちこ"), ("久美子", "くみこ"), ("裕子", "ゆうこ"), ("弘子", "ひろこ"),
]
# Twenty of the commonest Chinese full names, in tone3 pinyin.
CHINESE_NAMES = [
    ("张伟", "zhang1wei3"), ("王伟", "wang2wei3"), ("王芳", "wang2fang1"), ("李伟", "li3wei3"),
    ("李娜", "li3na4"), ("张敏", "zhang1min3"), ("李静", "li3jing4"), ("王静", "wang2jing4"),
    ("刘伟", "liu2wei3"), ("王秀英", "wang2xiu4ying1"), ("张丽", "zhang1li4"), ("李秀英", "li3xiu4ying1"),
    ("王丽", "wang2li4"), ("张静", "zhang1jing4"), ("张秀英", "zhang1xiu4ying1"), ("李强", "li3qiang2"),
    ("王敏", "wang2min3"), ("李敏", "li3min3"), ("王磊", "wang2lei3"), ("刘洋", "liu2yang2"),
]


@pytest.fixture(scope="module")
def shipped():
    """Each bundle, loaded once (by its directory, or its metadata file)."""
    return {bundle: cls.load_bundle(str(bundle / "metadata.yaml" if i % 2 else bundle))
            for i, (bundle, cls, *_) in enumerate(SHIPPED)}


@pytest.fixture(scope="module")
def ja(shipped):
    return shipped[JA_UNIDIC_BUNDLE]


@pytest.fixture(scope="module")
def zh(shipped):
    return shipped[ZH_TONE3_BUNDLE]


@pytest.fixture(scope="module")
def zh_no_tone(shipped):
    return shipped[ZH_NO_TONE_BUNDLE]


def test_each_bundle_loads_verified_and_holds_the_published_data(shipped):
    for bundle, cls, names, entries, checksum in SHIPPED:
        loaded = shipped[bundle]
        assert type(loaded) is cls
        third = loaded.reading_field if cls is Ja else loaded.pinyin_view
        assert (loaded.artifact_name, loaded.source_name, third) == names
        meta = (bundle / "metadata.yaml").read_text(encoding="utf-8")
        # The loader compared the payload with these values (and with the
        # payload file's digest), so the payload is the published data.
        assert f'checksum: "{checksum}"' in meta and f"entries: {entries}\n" in meta
        assert re.search(r'file_digest: "[0-9a-f]{64}"', meta)
        assert (bundle / "LICENSE").read_text(encoding="utf-8").strip()
    assert sorted(p.name for p in BUNDLES.iterdir()) == sorted(bundle.name for bundle, *_ in SHIPPED)
    size = sum(p.stat().st_size for p in BUNDLES.rglob("*") if p.is_file())
    assert size < 25 * 1024 * 1024


def test_the_whole_unidic_reads_common_japanese_names(ja):
    unread = [(name, kana) for name, kana in FAMILY_NAMES + GIVEN_NAMES if ja.distance(name, kana) != 0]
    assert not unread
    # A matrix of names against their readings in hiragana and katakana.
    names = [name for name, _ in GIVEN_NAMES]
    readings = [kana for _, kana in GIVEN_NAMES]
    katakana = ["".join(chr(ord(c) + 0x60) for c in kana) for kana in readings]
    matrix = ja._cdist_distance(names, readings + katakana)
    for i, row in enumerate(matrix):
        assert row[i] == row[i + len(readings)] == 0


def test_the_sample_cannot_read_most_given_names(shipped):
    # Why the whole dictionary is shipped: the sample lacks most name
    # characters, and one of them fails the call, naming it.
    sample = shipped[JA_SAMPLE_BUNDLE]
    failed = 0
    for name, kana in GIVEN_NAMES:
        try:
            sample.distance(name, kana)
        except ValueError as e:
            assert str(e) == f"unsupported character '{name[0]}' at char index 0"
            failed += 1
    assert failed == 15


def test_chinese_names_in_both_views(zh, zh_no_tone):
    for name, tone3 in CHINESE_NAMES:
        toneless = re.sub(r"[1-5]", "", tone3)
        syllables = len(tone3) - len(toneless)
        assert zh.distance(name, tone3) == 0, name
        assert zh_no_tone.distance(name, toneless) == 0, name
        # Typed toneless pinyin misses one digit per syllable in tone3.
        assert zh.distance(name, toneless) == syllables, name
        assert zh_no_tone.distance(name, tone3) == syllables, name


def test_japanese_sound_alikes(ja):
    # 東京 reads トウキョウ (toukyou); tokyo lacks its two u.
    assert ja.distance("東京", "とうきょう") == ja.distance("東京", "トウキョウ") == 0
    assert ja.distance("とうきょう", "tokyo") == 2
    assert ja.normalized_similarity("東京", "tokyo") == pytest.approx(5 / 7)
    assert ja.normalized_similarity("東京", "tokyo") > ja.normalized_similarity("東京", "大阪")
    # 日本 has the readings ニポン, ニホン and ニッポン.
    assert ja.distance("日本", "にほん") == ja.distance("日本", "にっぽん") == 0
    row = ja._cdist_normalized_similarity(["とうきょう"], ["東京", "京都", "大阪", "トーキョー"])[0]
    assert row[0] == 1.0 and row[0] > row[1] and row[0] > row[2]
    assert ja._partial_ratio_alignment("とうきょう", "私は東京に行きたい", 0) == (1.0, 0, 5, 2, 4)


def test_chinese_sound_alikes(zh, zh_no_tone):
    # 北京 reads bei3jing1; typed toneless pinyin lacks two digits, which the
    # no-tone view does not have either.
    assert zh.distance("北京", "bei3jing1") == 0
    assert zh.distance("北京", "beijing") == 2
    assert zh.normalized_similarity("北京", "beijing") == pytest.approx(7 / 9)
    assert zh_no_tone.normalized_similarity("北京", "beijing") == 1.0
    assert zh.normalized_similarity("北京", "beijing") > zh.normalized_similarity("北京", "上海")
    # 重庆 chong2qing4; 行 is polyphonic (hang2, heng2, xing2).
    assert zh.distance("重庆", "chong2qing4") == 0
    assert zh.distance("行", "xing2") == zh.distance("行", "hang2") == 0
    assert zh._partial_ratio_alignment("beijing", "我爱北京天安门", 0)[3:] == (2, 4)
    assert zh_no_tone._partial_ratio_alignment("beijing", "我爱北京天安门", 0) == (1.0, 0, 7, 2, 4)


def test_bundles_can_be_loaded_by_relative_paths(monkeypatch):
    monkeypatch.chdir(JA_SAMPLE_BUNDLE)
    assert Ja.load_bundle("metadata.yaml").artifact_name == "ja-unidic-sample"
    monkeypatch.chdir(BUNDLES)
    assert Ja.load_bundle("ja-unidic-sample").artifact_name == "ja-unidic-sample"
