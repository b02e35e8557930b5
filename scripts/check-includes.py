#!/usr/bin/env python3
"""Checks that the include graph is the link graph.

Every file a translation unit reaches through #include "folder/file.h" must
lie in its own folder or in a folder that the targets built from its folder
link (directly or through others); with --per-target, that its own target
links. The program's folders must also include each other without a circle.

Reads the targets from targets.txt, which configuring writes into the build
folder. Usage: check-includes.py [--per-target] SOURCE_DIR BUILD_DIR
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
CODE = {".h", ".hpp", ".cpp", ".c"}
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:([^>]+)>$")
# Folders that only use the program: nothing of the program includes them.
USERS = ("tests", "bench")


def load_targets(source, build):
    """The targets of build/targets.txt: the files each compiles, what each links."""
    listing = build / "targets.txt"
    if not listing.is_file():
        sys.exit(f"no {listing}: configure the build first")
    targets = {}
    for line in listing.read_text().splitlines():
        name, source_dir, sources, links = line.split("\t")
        files = []
        for item in filter(None, sources.split(";")):
            if "$<" in item:
                continue
            path = (pathlib.Path(source_dir) / item).resolve()
            if path.is_relative_to(source) and not path.is_relative_to(build):
                files.append(path.relative_to(source).as_posix())
        linked = [LINK_ONLY.sub(r"\1", item) for item in links.split(";") if item]
        targets[name] = {"sources": files, "deps": linked}
    for target in targets.values():
        target["deps"] = [d for d in target["deps"] if d in targets]
    return targets


def closure(targets, start):
    seen, todo = set(), [start]
    while todo:
        current = todo.pop()
        if current in seen:
            continue
        seen.add(current)
        todo.extend(targets[current]["deps"])
    return seen


def folder_of(path):
    return str(pathlib.PurePosixPath(path).parent)


def resolve(source, build, including, name):
    for base in (source, (source / including).parent, build / "generated"):
        candidate = base / name
        if candidate.is_file():
            return candidate.resolve()
    return None


def find_cycle(edges):
    state = {}

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for next_node in sorted(edges.get(node, ())):
            if state.get(next_node) == 1:
                return stack[stack.index(next_node):] + [next_node]
            if next_node not in state:
                found = visit(next_node, stack)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main():
    args = [a for a in sys.argv[1:] if a != "--per-target"]
    per_target = len(args) != len(sys.argv) - 1
    if len(args) != 2:
        sys.exit(__doc__)
    source = pathlib.Path(args[0]).resolve()
    build = pathlib.Path(args[1]).resolve()
    targets = load_targets(source, build)

    # The files each target compiles, and the folders it builds or links.
    compiled = {}
    for target_id, target in targets.items():
        compiled[target_id] = [
            p for p in target["sources"] if pathlib.PurePosixPath(p).suffix in CODE
        ]
    own = {t: {folder_of(p) for p in files} for t, files in compiled.items()}
    linked = {t: set().union(*(own[d] for d in closure(targets, t))) for t in targets}
    # A folder links what any target built from it links.
    folder_links = {}
    for target_id, folders in own.items():
        for folder in folders:
            folder_links.setdefault(folder, set()).update(linked[target_id])

    includes = {}

    def direct(relative):
        if relative not in includes:
            found = []
            text = (source / relative).read_text(encoding="utf-8", errors="replace")
            for name in INCLUDE.findall(text):
                target = resolve(source, build, relative, name)
                if target is not None and target.is_relative_to(source):
                    found.append((name, target.relative_to(source).as_posix()))
            includes[relative] = found
        return includes[relative]

    # Every file a translation unit reaches must come from its own folder or
    # one its folder links (per_target: one its own target links).
    faults, edges = {}, {}
    for target_id, files in compiled.items():
        for unit in files:
            allowed = linked[target_id] if per_target else folder_links[folder_of(unit)]
            seen, todo = {unit}, [unit]
            while todo:
                current = todo.pop()
                for name, reached in direct(current):
                    there = folder_of(reached)
                    if there != folder_of(current):
                        edges.setdefault(folder_of(current), set()).add(there)
                    if there not in allowed:
                        who = target_id if per_target else folder_of(unit) + "/"
                        faults.setdefault((current, name, there), set()).add(who)
                    if reached not in seen:
                        seen.add(reached)
                        todo.append(reached)

    program = {f: {g for g in to if g.split("/")[0] not in USERS}
               for f, to in edges.items() if f.split("/")[0] not in USERS}
    cycle = find_cycle(program)
    for (current, name, there), who in sorted(faults.items()):
        print(f'{current}: #include "{name}" reached from {", ".join(sorted(who))}, '
              f"which links nothing of {there}/")
    if cycle:
        print("folders include each other in a circle: " + " -> ".join(cycle))
    print(f"{len(faults)} include(s) the link line does not back; "
          f"{sum(len(v) for v in program.values())} include edges between the program's folders, "
          f"{'a circle' if cycle else 'no circle'}")
    return 1 if faults or cycle else 0


if __name__ == "__main__":
    sys.exit(main())
