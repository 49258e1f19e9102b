#!/usr/bin/env python3
"""Checks a tree's includes against the layers a document draws.

Usage: check_layers.py [--no-programs] ROOT DOCUMENT

The document's table under "## Layers" names each layer, top first, with the
files that belong to it as globs relative to ROOT. An include names a file of
the tree when it is found beside the including file or from ROOT; other
includes (the system's and libraries' headers) are not checked. A layer's
file may include files of its own layer and of the layers below it. A
program (a top-level folder that no layer names, except tests/ and cmake/)
may include the layers' files and its own folder. Every file of a layer's
folder must belong to exactly one layer. With --no-programs, the tree has
no programs: a folder that no layer names is a fault. Prints one line per fault and exits
1 when there is any.
"""
import fnmatch
import pathlib
import re
import sys

NOT_PROGRAMS = {"tests", "cmake"}
SOURCES = (".cpp", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_layers(document):
    """The layers of the document's table, top first: (name, [glob, ...])."""
    text = document.read_text()
    section = re.split(r"^## Layers\n", text, maxsplit=1, flags=re.MULTILINE)
    if len(section) < 2:
        sys.exit(f"{document}: no '## Layers' section")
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
        sys.exit(f"{document}: the Layers section has no table of files")
    return layers


def resolve(root, file, included):
    """The included file as a path relative to root, or None outside the tree."""
    for base in (file.parent, root):
        candidate = (base / included).resolve()
        if candidate.is_file() and candidate.is_relative_to(root):
            return candidate.relative_to(root).as_posix()
    return None


def main():
    args = sys.argv[1:]
    no_programs = args[:1] == ["--no-programs"]
    if no_programs:
        args = args[1:]
    root, document = pathlib.Path(args[0]).resolve(), pathlib.Path(args[1])
    layers = read_layers(document)
    layer_folders = {g.split("/")[0] for _, globs in layers for g in globs}
    faults = []

    def layer_of(path):
        found = [i for i, (_, globs) in enumerate(layers) if any(fnmatch.fnmatch(path, g) for g in globs)]
        if len(found) > 1:
            faults.append(f"{path}: in more than one layer ({', '.join(layers[i][0] for i in found)})")
        return found[0] if found else None

    for file in sorted(root.rglob("*")):
        if file.suffix not in SOURCES:
            continue
        path = file.relative_to(root).as_posix()
        folder = path.split("/")[0]
        if folder in NOT_PROGRAMS or "/" not in path:
            continue
        includes = [(i, resolve(root, file, i)) for i in INCLUDE.findall(file.read_text())]
        includes = [(i, target) for i, target in includes if target is not None]
        if folder in layer_folders:
            own = layer_of(path)
            if own is None:
                faults.append(f"{path}: in no layer of {document.name}")
                continue
            for included, target_path in includes:
                target = layer_of(target_path)
                if target is None:
                    faults.append(f"{path} includes {included}, which is in no layer")
                elif target < own:
                    faults.append(f"{path} ({layers[own][0]}) includes {included} ({layers[target][0]}), "
                                  "a higher layer")
        elif no_programs:
            faults.append(f"{path}: in a folder that no layer of {document.name} names")
        else:
            for included, target_path in includes:
                other = target_path.split("/")[0]
                if other != folder and other not in layer_folders:
                    faults.append(f"{path} includes {included}, a file of another program")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
