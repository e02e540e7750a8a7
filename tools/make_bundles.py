#!/usr/bin/env python3
"""Makes the dictionary bundles in bundles/ from YAML reading-index payloads.

    python3 tools/make_bundles.py [--out DIR] [--tool PATH] [--check] BUNDLE=PAYLOAD.yaml ...

Each BUNDLE=PAYLOAD.yaml argument rebuilds one bundle from one YAML payload;
the data's licence is the file LICENSE in the payload's directory. The
bundles and the payloads they are made from:

    ja-unidic          the whole UniDic (663,935 surfaces): unidic/full.yaml
    ja-unidic-sample   its 40,000-surface sample, for tests: unidic/sample.yaml
    zh-cedict-tone3    the whole CC-CEDICT, tone digits: cedict/sample-tone3.yaml
    zh-cedict-no-tone  the whole CC-CEDICT, no tones: cedict/sample-no-tone.yaml

Each bundle is a directory with metadata.yaml, the indexed payload written by
the project's own writers (the orvel_indexed_payload tool, built here with
CMake unless --tool names it) and the licence file of its data. The payload
digest, entry count, canonical checksum and pinyin view in metadata.yaml are
taken from what was written, so the bundles load and verify as they stand.
Building again from the same payloads gives byte-identical bundles; --check
builds into a scratch directory and compares with the bundles in --out
instead of replacing them.
"""

from __future__ import annotations

import argparse
import filecmp
import hashlib
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GENERATOR = "tools/make_bundles.py"


@dataclass(frozen=True)
class BundleRecipe:
    directory: str  # also the artifact name
    description: str
    language: str  # "ja" or "zh"
    artifact_type: str
    source: dict[str, str]
    build: dict[str, object]  # without entries (and, for Chinese, the view)
    selected_license: str
    license_label: str
    expected_view: str | None = None  # Chinese: the view the payload must hold


UNIDIC_SOURCE = {"name": "UniDic", "version": "3.1.1", "lex_csv": "lex_3_1.csv"}
UNIDIC_BUILD = {
    "reading_field": "kana",
    "max_readings_per_surface": 8,
    "exclude_ascii_surfaces": True,
    "exclude_symbol_pos": True,
}
CEDICT_SOURCE = {"name": "CC-CEDICT", "version": "2026-09-10", "cedict": "cedict_ts.u8"}


def unidic_recipe(directory: str, description: str) -> BundleRecipe:
    return BundleRecipe(directory, description, "ja", "orvel.unidic.reading-index", UNIDIC_SOURCE, UNIDIC_BUILD,
                        "BSD-3-Clause", "UniDic licence")


def cedict_recipe(directory: str, description: str, view: str) -> BundleRecipe:
    return BundleRecipe(directory, description, "zh", "orvel.zh.reading-index", CEDICT_SOURCE, {},
                        "CC-BY-SA-4.0", "CC-CEDICT licence", expected_view=view)


RECIPES = {
    recipe.directory: recipe
    for recipe in [
        unidic_recipe("ja-unidic", "The whole UniDic reading index"),
        unidic_recipe("ja-unidic-sample", "A 40,000-surface sample of UniDic (for tests)"),
        cedict_recipe("zh-cedict-tone3", "The whole CC-CEDICT, pinyin with tone digits", "tone3"),
        cedict_recipe("zh-cedict-no-tone", "The whole CC-CEDICT, pinyin without tones", "no-tone"),
    ]
}

PAYLOAD_PATH = "payload/readings.idx"
LICENSE_PATH = "LICENSE"
QUERY_DEFAULTS = {"max_span_chars": 8, "max_paths": 1024, "longest_match_only": False}


def build_tool() -> Path:
    build_dir = ROOT / "build" / "tools"
    subprocess.run(
        ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-G", "Ninja",
         "-DORVEL_BUILD_TESTS=OFF", "-DORVEL_BUILD_PYTHON=OFF"],
        check=True, stdout=subprocess.DEVNULL,
    )
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "orvel_indexed_payload"], check=True)
    return build_dir / "tools" / "orvel_indexed_payload"


def sha256_file(path: Path) -> str:
    digest = hashlib.sha256()
    with path.open("rb") as f:
        while chunk := f.read(65536):
            digest.update(chunk)
    return digest.hexdigest()


def yaml_scalar(value: object) -> str:
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    text = str(value)
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def yaml_mapping(lines: list[str], mapping: dict[str, object], indent: str) -> None:
    for key, value in mapping.items():
        lines.append(f"{indent}{key}: {yaml_scalar(value)}")


def metadata_text(recipe: BundleRecipe, summary: dict[str, str], file_digest: str) -> str:
    build = dict(recipe.build)
    if recipe.language == "zh":
        build = {"pinyin_view": summary["pinyin_view"], **build}
    build["entries"] = int(summary["entries"])
    lines = [
        f"# {recipe.description}. Made by {GENERATOR}; do not edit by hand.",
        "schema_version: 1",
        f"artifact_type: {yaml_scalar(recipe.artifact_type)}",
        f"artifact_name: {yaml_scalar(recipe.directory)}",
        f"generator: {yaml_scalar(GENERATOR)}",
        "payload:",
    ]
    yaml_mapping(lines, {
        "path": PAYLOAD_PATH,
        "format": "indexed",
        "file_digest_algorithm": "sha256-file-v1",
        "file_digest": file_digest,
        "checksum_algorithm": "sha256-canonical-v1",
        "checksum": summary["sha256-canonical-v1"],
    }, "  ")
    lines.append("source:")
    yaml_mapping(lines, recipe.source, "  ")
    lines.append("build:")
    yaml_mapping(lines, build, "  ")
    lines.append("query_defaults:")
    yaml_mapping(lines, QUERY_DEFAULTS, "  ")
    lines += [
        "license:",
        f"  selected_license: {yaml_scalar(recipe.selected_license)}",
        "  references:",
        f"    - label: {yaml_scalar(recipe.license_label)}",
        f"      path: {yaml_scalar(LICENSE_PATH)}",
    ]
    return "\n".join(lines) + "\n"


def write_bundle(recipe: BundleRecipe, source_yaml: Path, target: Path, tool: Path) -> None:
    """Writes the bundle into `target`, which must not exist."""
    (target / Path(PAYLOAD_PATH).parent).mkdir(parents=True)
    payload = target / PAYLOAD_PATH
    result = subprocess.run(
        [str(tool), recipe.language, str(source_yaml), str(payload)],
        capture_output=True, text=True,
    )
    if result.returncode != 0:
        raise SystemExit(f"{source_yaml}: {result.stderr.strip()}")
    summary = dict(line.split(" ", 1) for line in result.stdout.splitlines())
    if recipe.expected_view is not None and summary["pinyin_view"] != recipe.expected_view:
        raise SystemExit(f"{source_yaml}: pinyin view {summary['pinyin_view']}, "
                         f"but {recipe.directory} holds the {recipe.expected_view} view")
    shutil.copyfile(source_yaml.parent / LICENSE_PATH, target / LICENSE_PATH)
    (target / "metadata.yaml").write_text(metadata_text(recipe, summary, sha256_file(payload)), encoding="utf-8")


def same_tree(a: Path, b: Path) -> bool:
    files_a = sorted(p.relative_to(a) for p in a.rglob("*"))
    files_b = sorted(p.relative_to(b) for p in b.rglob("*"))
    return files_a == files_b and all(
        (a / p).is_dir() or filecmp.cmp(a / p, b / p, shallow=False) for p in files_a)


def make_bundle(recipe: BundleRecipe, source_yaml: Path, out: Path, tool: Path, check: bool) -> bool:
    target = out / recipe.directory
    # Built in a scratch directory and moved into place, so a failed run
    # leaves the bundle as it was.
    with tempfile.TemporaryDirectory(dir=out) as scratch_name:
        scratch = Path(scratch_name) / recipe.directory
        write_bundle(recipe, source_yaml, scratch, tool)
        size = (scratch / PAYLOAD_PATH).stat().st_size
        if check:
            same = target.is_dir() and same_tree(scratch, target)
            print(f"{target}: {'identical' if same else 'DIFFERS'}")
            return same
        if target.exists():
            shutil.rmtree(target)
        scratch.rename(target)
    print(f"{target}: {recipe.description}, {size} payload bytes")
    return True


def parse_request(text: str) -> tuple[BundleRecipe, Path]:
    name, sep, path = text.partition("=")
    if not sep or not path:
        raise argparse.ArgumentTypeError(f"{text!r} is not BUNDLE=PAYLOAD.yaml")
    if name not in RECIPES:
        raise argparse.ArgumentTypeError(f"unknown bundle {name!r} (known: {', '.join(RECIPES)})")
    source = Path(path)
    for needed in (source, source.parent / LICENSE_PATH):
        if not needed.is_file():
            raise argparse.ArgumentTypeError(f"{needed} is not a file")
    return RECIPES[name], source


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[3:]))
    parser.add_argument("bundles", nargs="+", type=parse_request, metavar="BUNDLE=PAYLOAD.yaml")
    parser.add_argument("--out", type=Path, default=ROOT / "bundles", help="where the bundles go (default: bundles/)")
    parser.add_argument("--tool", type=Path, help="a built orvel_indexed_payload (default: build it)")
    parser.add_argument("--check", action="store_true",
                        help="compare freshly built bundles with those in --out, change nothing")
    args = parser.parse_args()
    names = [recipe.directory for recipe, _ in args.bundles]
    if len(set(names)) != len(names):
        parser.error("a bundle is named twice")
    tool = args.tool or build_tool()
    args.out.mkdir(parents=True, exist_ok=True)
    ok = True
    for recipe, source in args.bundles:
        ok = make_bundle(recipe, source, args.out, tool, args.check) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
