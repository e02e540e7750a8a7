"""The README's snippets run and print what the README says.

Every ```python block runs, in order, in one namespace, from the repository's
root (as the README tells its reader). A ```sh block of `python3 examples/...`
commands runs those examples with this interpreter. When the next fenced
block is a ```text block, what the snippet printed must equal it; otherwise
it must print nothing.
"""

import contextlib
import io
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FENCE = re.compile(r"^```(\w*)\n(.*?)^```\n", re.M | re.S)


def fenced_blocks(markdown):
    """(language, body, line number) of every fenced block."""
    return [(m.group(1), m.group(2), markdown.count("\n", 0, m.start()) + 1) for m in FENCE.finditer(markdown)]


def snippets(markdown):
    """(language, code, expected output, line) of each runnable block."""
    blocks = fenced_blocks(markdown)
    found = []
    for i, (language, body, line) in enumerate(blocks):
        runnable = language == "python" or (
            language == "sh" and all(cmd.startswith("python3 examples/") for cmd in body.splitlines()))
        if runnable:
            following = blocks[i + 1] if i + 1 < len(blocks) else None
            expected = following[1] if following and following[0] == "text" else ""
            found.append((language, body, expected, line))
    return found


def run_example(command):
    argv = command.split()
    assert argv[0] == "python3"
    done = subprocess.run([sys.executable, *argv[1:]], cwd=ROOT, capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr
    return done.stdout


def test_every_snippet_prints_what_the_readme_says(monkeypatch):
    monkeypatch.chdir(ROOT)
    found = snippets((ROOT / "README.md").read_text(encoding="utf-8"))
    assert sum(language == "python" for language, *_ in found) >= 6
    assert any(language == "sh" for language, *_ in found)
    namespace = {"__name__": "readme"}
    for language, code, expected, line in found:
        if language == "python":
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                exec(compile(code, f"README.md:{line}", "exec"), namespace)
            printed = out.getvalue()
        else:
            printed = "".join(run_example(command) for command in code.splitlines())
        assert printed == expected, f"README.md line {line}"


def test_the_snippet_reader_pairs_code_with_its_output():
    markdown = "\n".join([
        "```python", "print(1)", "```", "text", "```text", "1", "```",
        "```python", "x = 2", "```",
        "```sh", "python3 examples/a.py", "```", "```text", "out", "```",
        "```sh", "pip install .", "```",
    ]) + "\n"
    assert snippets(markdown) == [
        ("python", "print(1)\n", "1\n", 1),
        ("python", "x = 2\n", "", 8),
        ("sh", "python3 examples/a.py\n", "out\n", 11),
    ]


def test_the_main_job_example_reads_what_the_sample_could_not():
    out = run_example("python3 examples/sound_alike.py")
    assert "  けんた in 太郎は[健太]と渋谷駅で待ち合わせた: similarity 1.000\n" in out
    assert "  王伟 ~ wangwei: distance 0, similarity 1.000\n" in out
    could_not = out.split("What the 40,000-surface UniDic sample cannot read:\n")[1]
    assert "  太郎: unsupported character '太' at char index 0\n" in could_not
