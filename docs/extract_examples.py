#!/usr/bin/env python3
"""Writes the example files of a guide: every fenced block headed by a language
and a file name (```cpp main.cpp) goes to that file in OUTPUT_DIR, the blocks of
one file in their order. A cpp or cmake block without a file name is an error,
so that every example of the guide is built. Files whose text has not changed
are left alone.

Usage: extract_examples.py GUIDE OUTPUT_DIR
"""
import pathlib
import re
import sys

FENCE = re.compile(r"^```(\S*)\s*(\S*)\s*$")
BUILT = {"cpp", "cmake"}


def main():
    guide, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    files, current = {}, None
    for number, line in enumerate(guide.read_text().splitlines(), 1):
        fence = FENCE.match(line)
        if current is None and fence and fence.group(1):
            language, name = fence.groups()
            if language in BUILT and not name:
                sys.exit(f"{guide}:{number}: a {language} example without its file name")
            current = files.setdefault(name, []) if name else []
            if name and current:
                current.append("")
        elif current is not None and line.startswith("```"):
            current = None
        elif current is not None:
            current.append(line)
        elif fence:
            current = []
    out.mkdir(parents=True, exist_ok=True)
    for name, lines in files.items():
        path = out / name
        text = "\n".join(lines) + "\n"
        if not path.exists() or path.read_text() != text:
            path.write_text(text)


if __name__ == "__main__":
    main()
