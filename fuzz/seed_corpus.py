#!/usr/bin/env python3
"""Seeds fuzz/corpus/<target>/ from the committed fixtures (scripts/fuzz.sh --seed-corpus).

Only small files are taken. Each corpus file is named by the SHA-1 of its content, as libFuzzer
names its own finds, so seeding again adds nothing twice. The table target's inputs start with
two control bytes (see codec_fuzzer.cpp): the suffix index and the request flags.
"""
import hashlib
import pathlib
import sys

MAX_BYTES = 64 * 1024

# Must match kSuffixes in codec_fuzzer.cpp.
SUFFIXES = [
    "jpg", "jpeg", "jpe", "png", "gif", "bmp", "dib", "ico", "cur", "tif", "tiff", "pbm", "pgm", "ppm",
    "pnm", "ras", "rle", "wpg", "wmf", "pcx", "tga", "cut", "hrz", "mac", "art", "iff", "lbm", "msp",
    "pic", "emf", "gem", "img",
]

# Per-decoder targets and the suffixes whose fixtures seed them (.gem may hold raster data).
OWN = {
    "iff": {"iff", "lbm"},
    "msp": {"msp"},
    "pic": {"pic"},
    "img": {"img", "gem"},
    "emf": {"emf"},
    "gem": {"gem"},
    "ras": {"ras"},
    # Our TIFF directory reader against libtiff (a file's bytes alone).
    "tiff_header": {"tif", "tiff"},
}


def put(folder: pathlib.Path, data: bytes) -> bool:
    folder.mkdir(parents=True, exist_ok=True)
    target = folder / hashlib.sha1(data).hexdigest()
    if target.exists():
        return False
    target.write_bytes(data)
    return True


def main() -> int:
    repo = pathlib.Path(__file__).resolve().parent.parent
    fixtures = repo / "tests" / "fixtures"
    corpus = repo / "fuzz" / "corpus"
    added = {}
    for path in sorted(fixtures.rglob("*")):
        if not path.is_file() or path.stat().st_size == 0 or path.stat().st_size > MAX_BYTES:
            continue
        suffix = path.suffix.lower().lstrip(".")
        if suffix not in SUFFIXES:
            continue
        data = path.read_bytes()
        # The table target sees every fixture with its own suffix, once as a full decode and,
        # for JPEG (the codec that reduces), once as a reduced one too.
        flags = [0, 1] if suffix in ("jpg", "jpeg", "jpe") else [0]
        for f in flags:
            if put(corpus / "table", bytes([SUFFIXES.index(suffix), f]) + data):
                added["table"] = added.get("table", 0) + 1
        for target, suffixes in OWN.items():
            if suffix in suffixes and put(corpus / target, data):
                added[target] = added.get(target, 0) + 1
    for target in ["table", *OWN]:
        (corpus / target).mkdir(parents=True, exist_ok=True)
        count = sum(1 for _ in (corpus / target).iterdir())
        print(f"corpus/{target}: {count} files ({added.get(target, 0)} new)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
