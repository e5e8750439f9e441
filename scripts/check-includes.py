#!/usr/bin/env python3
"""Checks every include of the code the binaries are built from against docs/layers.txt.

An include may name a file of its own layer, of a layer below it in its block, or of a block or
layer its block uses; anything else climbs and fails. A file in a folder that no layer names
fails too (a new folder is given its place first), and so does a table row of
docs/ARCHITECTURE.md that lists a block's layers in another order than the file.

Usage: scripts/check-includes.py     (exit code 1 and one line per finding when anything fails)
"""
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LAYERS = "docs/layers.txt"
ARCHITECTURE = "docs/ARCHITECTURE.md"
SOURCE_AREAS = ("src/", "public/", "platform/")
SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Block:
    def __init__(self, name, roots, uses):
        self.name, self.roots, self.uses = name, roots, uses
        self.layers = []  # each a list of entry names


def exists(path):
    return os.path.exists(os.path.join(ROOT, path))


def read_layers(problems):
    blocks, entries = [], {}  # entry name -> (block, layer index)
    for number, raw in enumerate(open(os.path.join(ROOT, LAYERS), encoding="utf-8"), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        where = f"{LAYERS}:{number}"
        if not raw[0].isspace():
            words = line.split()
            if words[0] != "block" or len(words) < 2:
                problems.append(f"{where}: a block begins with 'block NAME'")
                continue
            lists, key = {"roots": [], "uses": []}, None
            for word in words[2:]:
                if word in lists:
                    key = word
                elif key:
                    lists[key].append(word)
                else:
                    problems.append(f"{where}: '{word}' follows no 'roots' or 'uses'")
            blocks.append(Block(words[1], lists["roots"], lists["uses"]))
            continue
        if not blocks:
            problems.append(f"{where}: a layer before the first block")
            continue
        block = blocks[-1]
        layer = line.split()
        for name in layer:
            if not exists(name) and not any(exists(name + e) for e in SOURCE_ENDINGS):
                problems.append(f"{where}: {name} is neither a folder nor a file's stem")
            if name in entries:
                problems.append(f"{where}: {name} stands in two layers")
            entries[name] = (block, len(block.layers))
        block.layers.append(layer)
    names = {b.name for b in blocks}
    for block in blocks:
        for used in block.uses:
            if used not in names and used not in entries:
                problems.append(f"{LAYERS}: block {block.name} uses {used}, no block or layer")
    return blocks, entries


def entry_of(path, entries):
    folder = os.path.dirname(path)
    stem = os.path.join(folder, os.path.splitext(os.path.basename(path))[0])
    if stem in entries:
        return stem
    return folder if folder in entries else None


def resolve(including, written, block, blocks):
    """The repository path an include names, as the compiler finds it, or None (a system or
    generated header). A name that two include roots both hold is reported as ambiguous."""
    own = os.path.normpath(os.path.join(os.path.dirname(including), written))
    if exists(own):
        return own, None
    for roots in (block.roots, [r for b in blocks for r in b.roots]):
        found = sorted({os.path.normpath(os.path.join(r, written)) for r in roots
                        if exists(os.path.join(r, written))})
        if len(found) > 1:
            return None, f"names {' and '.join(found)} alike"
        if found:
            return found[0], None
    return None, None


def allowed(source, target, entries):
    if source == target:
        return True
    (sblock, slayer), (tblock, tlayer) = entries[source], entries[target]
    if sblock is tblock:
        return tlayer < slayer
    return tblock.name in sblock.uses or target in sblock.uses


def check_includes(blocks, entries, problems):
    files = subprocess.run(["git", "ls-files", *SOURCE_AREAS], cwd=ROOT, capture_output=True,
                           text=True, check=True).stdout.split()
    for path in files:
        if not path.endswith(SOURCE_ENDINGS):
            continue
        source = entry_of(path, entries)
        if source is None:
            problems.append(f"{path}: its folder is in no layer of {LAYERS}")
            continue
        block = entries[source][0]
        text = open(os.path.join(ROOT, path), encoding="utf-8", errors="replace")
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target_path, trouble = resolve(path, match.group(1), block, blocks)
            where = f"{path}:{number}: \"{match.group(1)}\""
            if trouble:
                problems.append(f"{where} {trouble}")
            if target_path is None:
                continue
            target = entry_of(target_path, entries)
            if target is None:
                problems.append(f"{where} is {target_path}, outside every layer")
            elif not allowed(source, target, entries):
                problems.append(f"{where} climbs: {source} may not include {target}")


def doc_layer(segment, block):
    """The folders a segment of a table cell names outside its parentheses, as repository
    paths."""
    while True:
        bare = re.sub(r"\([^()]*\)", "", segment)
        if bare == segment:
            break
        segment = bare
    paths = []
    for name in re.findall(r"`([^`]+)`", segment):
        name = name.rstrip("/")
        bases = [""] + block.roots + [os.path.dirname(r) for r in block.roots]
        found = [os.path.normpath(os.path.join(b, name)) for b in bases
                 if exists(os.path.join(b, name))]
        if found:
            path = found[0]
            paths.append(path if os.path.isdir(os.path.join(ROOT, path))
                         else os.path.dirname(path))
    return paths


def check_architecture(blocks, problems):
    rows = {}
    for line in open(os.path.join(ROOT, ARCHITECTURE), encoding="utf-8"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 2:
            rows[cells[0]] = cells[1]
    for block in blocks:
        if block.name not in rows:
            continue
        listed = [doc_layer(s, block) for s in rows[block.name].split(" · ")]

        def covers(doc, layer):
            return (all(any(e == p or e.startswith(p + "/") for p in doc) for e in layer) and
                    all(any(e == p or e.startswith(p + "/") for e in layer) for p in doc))

        if len(listed) != len(block.layers) or not all(
                covers(d, l) for d, l in zip(listed, block.layers)):
            problems.append(f"{ARCHITECTURE}: the row {block.name} lists its layers as "
                            f"{[d for d in listed]}, {LAYERS} as {block.layers}")


def main():
    problems = []
    blocks, entries = read_layers(problems)
    check_includes(blocks, entries, problems)
    check_architecture(blocks, problems)
    for problem in problems:
        print(problem)
    print(f"check-includes: {len(problems)} findings")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
