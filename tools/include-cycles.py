#!/usr/bin/env python3
"""Fails on any cycle of includes between the file pairs of a folder (by default host/).

A file pair is a header and its source (vcl/TForm.h and vcl/TForm.cpp); it includes another when
either of its files names one of the other's in an `#include "..."` line or a Q_MOC_INCLUDE (the
file moc writes for it includes those). Two pairs that include each other are the shortest such
cycle; every cycle is told with the includes that make it, and the exit status is 1.

    tools/include-cycles.py [FOLDER]     (run from the project's root, or give the folder whole)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*(?:#\s*include|Q_MOC_INCLUDE\s*\()\s*"([^"]+)"')
SOURCES = (".h", ".cpp")


def pair_of(path):
    return os.path.splitext(path)[0]


def read_includes(root):
    """{pair: {included pair: the file and line that includes it}} for the files under root."""
    edges = {}
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            pair = pair_of(relative)
            out = edges.setdefault(pair, {})
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = resolve(root, relative, match.group(1))
                    if target and pair_of(target) != pair:
                        out.setdefault(pair_of(target), f"{relative}:{number}")
    return edges


def resolve(root, relative, included):
    """The included file relative to root, as the build finds it: from root, or beside the file."""
    for candidate in (included, os.path.join(os.path.dirname(relative), included)):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def cycles(edges):
    """The strongly connected groups of more than one pair (Tarjan's algorithm, iteratively)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in edges:
                    continue
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges.get(successor, {})))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return groups


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "host"
    if not os.path.isdir(root):
        print(f"include-cycles: no folder {root}", file=sys.stderr)
        return 2
    edges = read_includes(root)
    groups = cycles(edges)
    for group in groups:
        members = set(group)
        kind = "include each other" if len(group) == 2 else "include each other in a cycle"
        print(f"{len(group)} file pairs {kind}: {', '.join(group)}")
        for pair in group:
            for target, where in sorted(edges[pair].items()):
                if target in members:
                    print(f"    {where} includes {target}")
    pairs = sum(1 for _ in edges)
    if groups:
        print(f"include-cycles: {len(groups)} cycle(s) among the {pairs} file pairs of {root}")
        return 1
    print(f"include-cycles: no cycle among the {pairs} file pairs of {root}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
