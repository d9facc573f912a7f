#!/usr/bin/python3
"""Fails when a source includes a header of a higher layer, or a layer's build links a target
of a higher one; the tests of a layer (tests/<layer>) may link that layer and those below it.

The program's folders, lowest first: each may use the ones before it, never one after it.
"""
import os
import re
import sys

LAYERS = ["res", "base", "docview", "service", "login", "browser", "app"]
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')
TARGET = re.compile(r"\badd_(?:library|executable)\(\s*(\w+)")
NAME = re.compile(r"[\w:]+")


def build_lines(root, folder):
    with open(os.path.join(root, folder, "CMakeLists.txt"), encoding="utf-8") as lists:
        return [line.split("#", 1)[0] for line in lists]


def main(root):
    layer_of_header = {}
    for rank, folder in enumerate(LAYERS):
        for name in os.listdir(os.path.join(root, folder)):
            if name.endswith(".h"):
                layer_of_header.setdefault(name, set()).add(rank)

    upward = []
    for rank, folder in enumerate(LAYERS):
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            with open(os.path.join(root, path), encoding="utf-8") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    header = os.path.basename(match.group(1))
                    for higher in sorted(r for r in layer_of_header.get(header, ()) if r > rank):
                        upward.append(f"{path}:{number}: includes {LAYERS[higher]}/{header}")

    layer_of_target = {}
    for rank, folder in enumerate(LAYERS):
        for line in build_lines(root, folder):
            for target in TARGET.findall(line):
                layer_of_target[target] = rank
    for rank, folder in enumerate(LAYERS):
        for build in (folder, os.path.join("tests", folder)):
            if not os.path.exists(os.path.join(root, build, "CMakeLists.txt")):
                continue
            for number, line in enumerate(build_lines(root, build), 1):
                for name in NAME.findall(line):
                    higher = layer_of_target.get(name, rank)
                    if higher > rank:
                        upward.append(
                            f"{build}/CMakeLists.txt:{number}: uses {LAYERS[higher]}'s {name}")

    for line in upward:
        print(line)
    return 1 if upward else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
