#!/usr/bin/env python3
"""Checks the includes against the library graph of the CMake files.

The graph is read from the build's own files: every add_library and
add_executable names a target of its folder, every target_link_libraries
names the folder's direct links (a source of another folder compiled into a
target, `${PROJECT_SOURCE_DIR}/folder/file.cpp`, counts as a link to that
folder). A folder is a top folder of the tree, or a folder below tests/.

Checked, one line per problem and exit status 1:
- every #include "folder/..." of another folder is a direct link of the
  including folder (tests included);
- every direct link between folders is used by an include;
- the folders of the program (not tests/, tools/, fuzz/) form no cycle;
- the graph in the README section "Layers" is the one written by
  `--write-readme`, and the README's layout table names every folder with a
  CMakeLists.txt.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SKIP = {"build", ".git", ".ci", "scripts"}
# Folders that use the libraries without being one of the program's layers.
OUTSIDE = {"tests", "tools", "fuzz", "packaging"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/(?:([A-Za-z_]+)/)?')
COMMAND = re.compile(r"\b(add_library|add_executable|target_link_libraries)\s*\(([^()]*)\)", re.S)
SOURCE_REF = re.compile(r"\$\{(?:PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR)\}/([A-Za-z_]+)/(?:([A-Za-z_]+)/)?[\w./]*\.(?:cpp|h)\b")
# Links that need no include: the widget tests' main() comes from the support.
LINK_ONLY = {"tests/support"}
README_BEGIN = "<!-- layers: written by scripts/check-layers.py --write-readme -->"
README_END = "<!-- end of layers -->"


def folder_of(relative):
    """The folder a path of the tree belongs to: its top folder, or tests/<folder>."""
    parts = pathlib.PurePosixPath(relative).parts
    if parts and parts[0] == "tests" and len(parts) > 2:
        return f"tests/{parts[1]}"
    return parts[0] if len(parts) > 1 else None


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] if not line.lstrip().startswith("#") else "" for line in text.splitlines())


def read_graph():
    """(targets: name -> folder, links: folder -> {folder}) from every CMakeLists.txt."""
    targets, raw_links, source_refs = {}, {}, {}
    files = sorted(p for p in ROOT.rglob("CMakeLists.txt") if p.relative_to(ROOT).parts[0] not in SKIP)
    for cmake in files:
        relative = cmake.relative_to(ROOT).as_posix()
        folder = folder_of(relative)
        if folder is None:
            continue
        text = strip_comments(cmake.read_text(encoding="utf-8"))
        for command, args in COMMAND.findall(text):
            words = args.split()
            if not words:
                continue
            if command == "target_link_libraries":
                raw_links.setdefault(folder, set()).update(words[1:])
            else:
                targets[words[0]] = folder
        for top, sub in SOURCE_REF.findall(text):
            source_refs.setdefault(folder, set()).add(f"tests/{sub}" if top == "tests" and sub else top)
    links = {folder: set() for folder in set(targets.values())}
    for folder, names in raw_links.items():
        links.setdefault(folder, set()).update(targets[n] for n in names if n in targets and targets[n] != folder)
    for folder, used in source_refs.items():
        links.setdefault(folder, set()).update(u for u in used if u != folder)
    return targets, links


def includes_of(folder):
    """(path, line number, included folder) for every include of another folder."""
    base = ROOT / folder
    for path in sorted(base.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        if folder_of(path.relative_to(ROOT).as_posix()) != folder:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            top, sub = match.groups()
            included = f"tests/{sub}" if top == "tests" and sub else top
            if included != folder and (ROOT / included).is_dir():
                yield path, number, included


def layer_order(links):
    """The program's folders, each after every folder it links; None on a cycle."""
    program = {f: {d for d in deps if d in links and folder_is_layer(d)} for f, deps in links.items() if folder_is_layer(f)}
    order, done, active = [], set(), set()

    def visit(folder, path):
        if folder in done:
            return True
        if folder in active:
            print("layers: cycle " + " -> ".join(path + [folder]))
            return False
        active.add(folder)
        for dep in sorted(program[folder]):
            if not visit(dep, path + [folder]):
                return False
        active.discard(folder)
        done.add(folder)
        order.append(folder)
        return True

    for folder in sorted(program):
        if not visit(folder, []):
            return None
    return order


def folder_is_layer(folder):
    return folder.split("/")[0] not in OUTSIDE


def readme_graph(links, order):
    """The Layers block of the README: each folder above what it links, top first."""
    level = {}
    for folder in order:
        level[folder] = 1 + max((level[d] for d in links[folder] if d in level), default=-1)
    ranked = sorted(order, key=lambda folder: (-level[folder], folder))
    lines = ["    " + folder + (" ─ " + ", ".join(sorted(links[folder])) if links[folder] else "")
             for folder in ranked]
    return "\n".join([README_BEGIN, "", *lines, "", README_END])


def check_readme(links, order, write):
    readme = ROOT / "README.md"
    text = readme.read_text(encoding="utf-8")
    block = readme_graph(links, order)
    begin, end = text.find(README_BEGIN), text.find(README_END)
    problems = []
    if begin < 0 or end < begin:
        problems.append(f"README.md: no generated graph between '{README_BEGIN}' and '{README_END}'")
    elif text[begin:end + len(README_END)] != block:
        if write:
            text = text[:begin] + block + text[end + len(README_END):]
            readme.write_text(text, encoding="utf-8")
            print("layers: README.md graph written")
        else:
            problems.append("README.md: the graph in \"Layers\" differs from the CMake files "
                            "(python3 scripts/check-layers.py --write-readme)")
    layout = set(re.findall(r"^\| `([A-Za-z_]+)/` \|", text, re.M))
    folders = {p.parent.name for p in ROOT.glob("*/CMakeLists.txt") if p.parent.name not in SKIP}
    for missing in sorted(folders - layout):
        problems.append(f"README.md: the layout table lacks {missing}/")
    for stale in sorted(layout - folders):
        problems.append(f"README.md: the layout table names {stale}/, which has no CMakeLists.txt")
    return problems


def main():
    write = "--write-readme" in sys.argv[1:]
    _, links = read_graph()
    problems = []
    for folder in sorted(links):
        used = set()
        for path, number, included in includes_of(folder):
            used.add(included)
            if included not in links[folder]:
                problems.append(f"{path.relative_to(ROOT)}:{number}: includes {included}/, "
                                f"which {folder}/ does not link directly")
        for unused in sorted(links[folder] - used - LINK_ONLY):
            problems.append(f"{folder}/CMakeLists.txt: links {unused}/ without including it")
    order = layer_order(links)
    if order is None:
        problems.append("layers: the program's folders link in a cycle")
    else:
        problems += check_readme(links, order, write)
    for problem in problems:
        print(problem)
    print(f"layers: {len(problems)} problem(s)" if problems else "layers: every include is a direct link, every link is used")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
