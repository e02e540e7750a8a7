#!/usr/bin/env python3
"""tools/make_bundles.py over the small payloads of tests/data: bundles made
twice are byte-identical (--check finds them so, and finds a changed byte),
their metadata records what the payload writer reported, and a payload of the
wrong pinyin view is refused without touching the bundle already there.

    python3 tests/tools/make_bundles_test.py PATH/TO/orvel_indexed_payload

Run by ctest; plain asserts, so that it needs nothing beyond python3.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "tests" / "data"
REQUESTS = [
    f"ja-unidic={DATA / 'unidic' / 'small.yaml'}",
    f"zh-cedict-tone3={DATA / 'cedict' / 'small-tone3.yaml'}",
    f"zh-cedict-no-tone={DATA / 'cedict' / 'small-no-tone.yaml'}",
]
# Entry counts and sha256-canonical-v1 of the small payloads (tests/data).
EXPECTED = {
    "ja-unidic": (300, "872b8213fd3b8ec05c6771fd9574ca1dc08d8b217890465a690c9a8ec8ebdce0"),
    "zh-cedict-tone3": (287, "e3f093458e74fd4a774d9283ddde84a1132b7c716a90cd15b14850981575a56f"),
    "zh-cedict-no-tone": (287, "531a0439c3080ac4bb5bdd30ecc0e0a1bbb33ec16228c3581d4212b4f2f5ae91"),
}


def make(tool, out, *args):
    return subprocess.run([sys.executable, str(ROOT / "tools" / "make_bundles.py"), "--tool", tool,
                           "--out", str(out), *args], capture_output=True, text=True)


def snapshot(root):
    return {p.relative_to(root): p.read_bytes() for p in sorted(root.rglob("*")) if p.is_file()}


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        first, second = Path(scratch) / "first", Path(scratch) / "second"
        for out in (first, second):
            made = make(tool, out, *REQUESTS)
            assert made.returncode == 0, made.stderr
        assert snapshot(first) == snapshot(second)
        assert sorted(p.name for p in first.iterdir()) == sorted(EXPECTED)

        for name, (entries, checksum) in EXPECTED.items():
            meta = (first / name / "metadata.yaml").read_text(encoding="utf-8")
            assert f'artifact_name: "{name}"' in meta, meta
            assert f"entries: {entries}\n" in meta and f'checksum: "{checksum}"' in meta, meta
            assert (first / name / "LICENSE").read_bytes() == (DATA / ("unidic" if name.startswith("ja")
                                                                       else "cedict") / "LICENSE").read_bytes()
        assert 'pinyin_view: "no-tone"' in (first / "zh-cedict-no-tone" / "metadata.yaml").read_text(encoding="utf-8")

        checked = make(tool, first, "--check", *REQUESTS)
        assert checked.returncode == 0 and checked.stdout.count("identical") == 3, checked.stdout
        payload = first / "zh-cedict-tone3" / "payload" / "readings.idx"
        payload.write_bytes(payload.read_bytes()[:-1] + b"\0")
        checked = make(tool, first, "--check", *REQUESTS)
        assert checked.returncode == 1 and "zh-cedict-tone3: DIFFERS" in checked.stdout, checked.stdout

        before = snapshot(second)
        wrong = make(tool, second, f"zh-cedict-tone3={DATA / 'cedict' / 'small-no-tone.yaml'}")
        assert wrong.returncode != 0 and "pinyin view no-tone" in wrong.stderr, wrong.stderr
        assert snapshot(second) == before
    print("make_bundles: ok")


if __name__ == "__main__":
    main()
