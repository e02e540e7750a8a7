"""Typed queries made from dictionary readings, for bench/python/dictionary_peers.py.

A query is what someone types to find a word: for Japanese the reading in
hiragana, or in romaji as typed without an input method (one spelling style
per word, long vowels written or shortened, and in some a slip: a dropped
long vowel or doubled letter, or one letter substituted); for Chinese the
pinyin, with tone digits or without, and in some a slip (a wrong or missing
tone, a confused sound such as zh / z or ing / in, or one letter substituted).

Each word's random draws are seeded by the word itself, so a word's queries
are the same whichever rows a run takes. tools/make_bench_words.py uses the
same functions to keep only words whose queries the module can read.
"""

from __future__ import annotations

import random
import re


def katakana_to_hiragana(text: str) -> str:
    # ァ..ヶ map onto ぁ..ゖ; ー and the few letters without a hiragana form stay.
    return "".join(chr(ord(ch) - 0x60) if "ァ" <= ch <= "ヶ" else ch for ch in text)


ROWS = {
    "k": "カキクケコ", "s": "サシスセソ", "t": "タチツテト", "n": "ナニヌネノ",
    "h": "ハヒフヘホ", "m": "マミムメモ", "r": "ラリルレロ", "g": "ガギグゲゴ", "z": "ザジズゼゾ",
    "d": "ダヂヅデド", "b": "バビブベボ", "p": "パピプペポ",
}
KANA: dict[str, str] = {}
for consonant, letters in ROWS.items():
    for letter, vowel in zip(letters, "aiueo"):
        KANA[letter] = consonant + vowel
KANA.update({"ア": "a", "イ": "i", "ウ": "u", "エ": "e", "オ": "o", "ヤ": "ya", "ユ": "yu", "ヨ": "yo",
             "ワ": "wa", "ヰ": "i", "ヱ": "e", "ヲ": "o", "ン": "n", "ヴ": "vu",
             "ァ": "a", "ィ": "i", "ゥ": "u", "ェ": "e", "ォ": "o", "ャ": "ya", "ュ": "yu", "ョ": "yo", "ヮ": "wa"})
# Letters a typist spells two ways: Hepburn first, then the other spelling.
SPELLINGS = {"シ": ("shi", "si"), "チ": ("chi", "ti"), "ツ": ("tsu", "tu"), "フ": ("fu", "hu"),
             "ジ": ("ji", "zi"), "ヂ": ("ji", "di"), "ヅ": ("zu", "du")}
# Letter + small ya/yu/yo or small vowel.
SMALL_Y = {"ャ": "a", "ュ": "u", "ョ": "o"}
PAIRS = {"シ": "sh", "チ": "ch", "ジ": "j", "ヂ": "j"}
SMALL_VOWEL_PAIRS = {
    "ファ": "fa", "フィ": "fi", "フェ": "fe", "フォ": "fo", "ティ": "ti", "ディ": "di", "トゥ": "tu",
    "ドゥ": "du", "シェ": "she", "チェ": "che", "ジェ": "je", "ウィ": "wi", "ウェ": "we", "ウォ": "wo",
    "ヴァ": "va", "ヴィ": "vi", "ヴェ": "ve", "ヴォ": "vo", "イェ": "ye", "ツァ": "tsa",
}


def typed_romaji(reading: str, rng: random.Random) -> str:
    """A loose romanisation, as someone types a reading without an input method.

    The typist keeps one style per word (Hepburn shi / chi / tsu / fu / ji or
    the other spelling), and writes long vowels ou / uu as typed or shortened."""
    hepburn = rng.random() < 0.7
    shorten_long = rng.random() < 0.4
    syllables: list[str] = []
    i = 0
    while i < len(reading):
        ch = reading[i]
        nxt = reading[i + 1] if i + 1 < len(reading) else ""
        if ch + nxt in SMALL_VOWEL_PAIRS:
            syllables.append(SMALL_VOWEL_PAIRS[ch + nxt])
            i += 2
            continue
        if nxt in SMALL_Y and ch in KANA and ch not in "ャュョァィゥェォ":
            if ch in PAIRS and hepburn:
                syllables.append(PAIRS[ch] + SMALL_Y[nxt])
            else:
                base = SPELLINGS[ch][1] if ch in SPELLINGS else KANA[ch]
                syllables.append(base[:-1] + "y" + SMALL_Y[nxt])
            i += 2
            continue
        if ch == "ッ":
            syllables.append("ッ")
        elif ch == "ー":
            syllables.append("ー")
        elif ch in SPELLINGS:
            syllables.append(SPELLINGS[ch][0 if hepburn else 1])
        elif ch in KANA:
            syllables.append(KANA[ch])
        else:
            return ""  # a letter this typist cannot spell: no query
        i += 1
    out = ""
    for index, syllable in enumerate(syllables):
        following = syllables[index + 1] if index + 1 < len(syllables) else ""
        if syllable == "ッ":
            if following and following[0] not in "aiueoッー":
                out += "t" if following.startswith("ch") else following[0]
            continue
        if syllable == "ー":
            if out and out[-1] in "aiueo" and not shorten_long:
                out += out[-1]
            continue
        if syllable == "n" and following and following[0] in "aiueoy":
            out += "nn"
            continue
        if shorten_long and out and syllable == "u" and out[-1] in "ou":
            continue
        out += syllable
    return out


def romaji_edit(text: str, rng: random.Random) -> str:
    """One small typing slip: a dropped long vowel or doubled letter, or one letter substituted."""
    # Second letters of ou, uu, aa, ii, ee, oo and of doubled consonants.
    slips = [i for i in range(1, len(text))
             if (text[i] == "u" and text[i - 1] in "ou") or (text[i] == text[i - 1] and text[i] != "n")]
    if slips and rng.random() < 0.5:
        at = rng.choice(slips)
        return text[:at] + text[at + 1:]
    at = rng.randrange(len(text))
    letter = rng.choice([c for c in "abcdefghijkmnoprstuwyz" if c != text[at]])
    return text[:at] + letter + text[at + 1:]


TONELESS = re.compile(r"(?<=[a-z])[1-5]+")
# Sounds typists confuse: retroflex against flat initials, front against back nasals.
CONFUSIONS = [("zh", "z"), ("ch", "c"), ("sh", "s"), ("ing", "in"), ("eng", "en"), ("ang", "an"), ("l", "n")]


def pinyin_edit(reading: str, rng: random.Random, tones: bool) -> str:
    """One slip: a wrong or missing tone digit (tone3 only), a confused sound, or one letter substituted."""
    kinds = ["sound", "letter"] + (["tone", "tone"] if tones else [])
    kind = rng.choice(kinds)
    if kind == "tone":
        digits = [m.start() for m in re.finditer(r"[1-5]", reading)]
        if digits:
            at = rng.choice(digits)
            if rng.random() < 0.5:
                return reading[:at] + reading[at + 1:]
            return reading[:at] + rng.choice([d for d in "12345" if d != reading[at]]) + reading[at + 1:]
    if kind == "sound":
        found = [(m.start(), a, b) for a, b in CONFUSIONS for m in re.finditer(a, reading)]
        found += [(m.start(), b, a) for a, b in CONFUSIONS if len(b) < len(a)
                  for m in re.finditer(b + "(?![hg])", reading)]
        if found:
            at, old, new = rng.choice(found)
            return reading[:at] + new + reading[at + len(old):]
    letters = [i for i, c in enumerate(reading) if c.isalpha()]
    at = rng.choice(letters)
    letter = rng.choice([c for c in "abcdefghijklmnopqrstwxyz" if c != reading[at]])
    return reading[:at] + letter + reading[at + 1:]


def ja_query(surface: str, reading: str, hiragana: bool) -> str:
    """The query typed for a Japanese word: its reading in hiragana, or loosely typed romaji
    ("" when this typist cannot spell the reading)."""
    if hiragana:
        return katakana_to_hiragana(reading)
    rng = random.Random("ja:" + surface)
    query = typed_romaji(reading, rng)
    if query and rng.random() < 0.4:
        query = romaji_edit(query, rng)
    return query


def toneless(reading: str) -> str:
    """The reading without tone digits (the rule of the toneless CC-CEDICT view)."""
    return TONELESS.sub("", reading)


def zh_queries(surface: str, reading: str) -> tuple[str, str]:
    """The queries typed for a Chinese word: pinyin with tone digits, and pinyin without."""
    rng = random.Random("zh:" + surface)
    tone3 = pinyin_edit(reading, rng, tones=True) if rng.random() < 0.4 else reading
    plain = toneless(reading)
    plain = pinyin_edit(plain, rng, tones=False) if rng.random() < 0.4 else plain
    return tone3, plain
