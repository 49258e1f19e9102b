#!/usr/bin/env python3
"""Checks the firmware's includes against the layers the programming guide draws.

Usage: check_layers.py FIRMWARE_DIR GUIDE

The guide's table under "## Layers" names each layer of the framework, top
first, with the files that belong to it as globs relative to FIRMWARE_DIR. A
library file may include files of its own layer and of the layers below it; a
program (any other top-level folder, except tests/ and cmake/) may include the
library and its own folder. Every library file must belong to exactly one
layer. Prints one line per fault and exits 1 when there is any.
"""
import fnmatch
import pathlib
import re
import sys

NOT_PROGRAMS = {"tests", "cmake"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_layers(guide):
    """The layers of the guide's table, top first: (name, [glob, ...])."""
    text = guide.read_text()
    section = text.split("\n## Layers\n", 1)
    if len(section) < 2:
        sys.exit(f"{guide}: no '## Layers' section")
    layers = []
    for line in section[1].splitlines():
        if line.startswith("## "):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not line.lstrip().startswith("|"):
            continue
        globs = re.findall(r"`([^`]+)`", cells[1])
        if globs:
            layers.append((cells[0], globs))
    if not layers:
        sys.exit(f"{guide}: the Layers section has no table of files")
    return layers


def main():
    firmware, guide = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    layers = read_layers(guide)
    library_folders = {g.split("/")[0] for _, globs in layers for g in globs}
    faults = []

    def layer_of(path):
        found = [i for i, (_, globs) in enumerate(layers) if any(fnmatch.fnmatch(path, g) for g in globs)]
        if len(found) > 1:
            faults.append(f"{path}: in more than one layer ({', '.join(layers[i][0] for i in found)})")
        return found[0] if found else None

    for file in sorted(firmware.rglob("*")):
        if file.suffix not in (".cpp", ".hpp"):
            continue
        path = file.relative_to(firmware).as_posix()
        folder = path.split("/")[0]
        if folder in NOT_PROGRAMS or "/" not in path:
            continue
        includes = [i for i in INCLUDE.findall(file.read_text()) if "/" in i]
        if folder in library_folders:
            own = layer_of(path)
            if own is None:
                faults.append(f"{path}: in no layer of the guide")
                continue
            for included in includes:
                target = layer_of(included)
                if target is None:
                    faults.append(f"{path} includes {included}, which is outside the framework")
                elif target < own:
                    faults.append(f"{path} ({layers[own][0]}) includes {included} ({layers[target][0]}), "
                                  "a higher layer")
        else:
            for included in includes:
                other = included.split("/")[0]
                if other != folder and other not in library_folders:
                    faults.append(f"{path} includes {included}, a file of another program")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
