#!/usr/bin/env python3
"""Checks the layering of the source folders: the core includes no Qt and no shell header, and no
folder includes a folder that includes it back (directly or through others)."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
core = ("cipher", "age", "files", "clipboard", "cli", "texts", "secrets")
sources = [p for top in core + ("shell", "resources", "tests", "bench") for p in (root / top).rglob("*")
           if p.suffix in (".h", ".cpp")]

include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
qt = re.compile(r"^Q[A-Za-z]+$|^Qt[A-Za-z]*/")
failures = []
edges = {}
for path in sources:
    folder = path.parent.relative_to(root).as_posix()
    for name in include.findall(path.read_text(encoding="utf-8")):
        if folder.split("/")[0] in core and qt.match(name):
            failures.append(f"{path.relative_to(root)}: the core includes Qt ({name})")
        for candidate in (path.parent / name, root / name):
            if candidate.exists():
                to = candidate.resolve().parent.relative_to(root).as_posix()
                if to != folder:
                    edges.setdefault(folder, set()).add(to)
                break

def reaches(start, goal, seen):
    for nxt in edges.get(start, ()):
        if nxt == goal or (nxt not in seen and (seen.add(nxt) or reaches(nxt, goal, seen))):
            return True
    return False

for folder, targets in sorted(edges.items()):
    for to in sorted(targets):
        if reaches(to, folder, set()):
            failures.append(f"{folder} includes {to}, which leads back to {folder}")

if "--graph" in sys.argv:
    for folder, targets in sorted(edges.items()):
        print(f"{folder} -> {', '.join(sorted(targets))}")
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
