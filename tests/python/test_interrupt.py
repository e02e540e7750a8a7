"""Ctrl-C stops a long computation: the call raises KeyboardInterrupt soon
after SIGINT arrives, not when the work would have ended, and the
interpreter goes on. Each case runs in a fresh interpreter, which first finds
a size at which one call lasts over a second, then interrupts that call."""

import pytest

from dictionary_data import JA_SAMPLE_BUNDLE, ZH_SMALL
from test_hostile_files import UNDER_SANITIZER, run_isolated

# The child doubles the work until one call takes `LONG` seconds, sends
# itself SIGINT `AFTER` seconds into the next call and reports how long the
# call went on. A computation that never looked for signals would end only
# after about `LONG` seconds.
LONG = 1.2
AFTER = 0.2

CHILD = """
import os, random, signal, threading, time
# A child started from a background job inherits SIGINT ignored, and Python
# then leaves it so: the test asks for KeyboardInterrupt whatever it inherits.
signal.signal(signal.SIGINT, signal.default_int_handler)
import _orvel
ja = _orvel.JapaneseDictionary.load_bundle({ja_bundle!r})
zh = _orvel.ChineseDictionary.load_payload({zh_small!r})
rng = random.Random(7)
kana = [chr(c) for c in range(0x3042, 0x3093) if chr(c) not in "ぁぃぅぇぉっゃゅょゎゐゑ"]
syllables = ["ni3", "hao3", "zhong1", "guo2", "bei3", "jing1", "shang4", "hai3", "da4", "xue2"]

def kana_texts(count):
    return ["".join(rng.choice(kana) for _ in range(rng.randint(8, 20))) for _ in range(count)]

def typed_pinyin(syllable_count):
    return "".join(rng.choice(syllables) for _ in range(syllable_count))

def work(size):
    {work}

size = {start}
while True:
    call = work(size)
    began = time.monotonic()
    call()
    if time.monotonic() - began >= {long}:
        break
    size *= 2
call = work(size)
threading.Timer({after}, os.kill, (os.getpid(), signal.SIGINT)).start()
began = time.monotonic()
try:
    call()
    print("finished", time.monotonic() - began)
except KeyboardInterrupt:
    print("interrupted", time.monotonic() - began)
print(_orvel.distance("abc", "abd"))
"""

WORK = {
    "similarity matrix": ("texts = kana_texts(size)\n    return lambda: ja._cdist_normalized_similarity(texts, texts)", 250),
    "distance matrix": ("texts = kana_texts(size)\n    return lambda: ja._cdist_damerau_distance(texts, texts)", 250),
    "pairwise similarity of long texts": (
        "a, b = typed_pinyin(size), typed_pinyin(size)\n    return lambda: zh.normalized_similarity(a, b)", 1000),
    # No span matches exactly: every span of the text is read.
    "best span among spans of unlimited width": (
        "text = '北京' * size\n    return lambda: zh._partial_ratio_alignment('bei3jin1', text, 2**64 - 1)", 25),
}


@pytest.mark.skipif(UNDER_SANITIZER, reason="timing")
@pytest.mark.parametrize("case", sorted(WORK))
def test_sigint_stops_a_long_call_soon(case):
    work, start = WORK[case]
    out = run_isolated(CHILD.format(ja_bundle=str(JA_SAMPLE_BUNDLE), zh_small=str(ZH_SMALL), work=work, start=start,
                                    long=LONG, after=AFTER), timeout=300)
    outcome, seconds, after = out.split()
    assert outcome == "interrupted"
    # Stopped within a few tenths of a second of the signal, well before the
    # call's own end.
    assert float(seconds) < AFTER + 0.5
    assert after == "1"
