#!/usr/bin/env python3
"""Fails when an include breaks the layer rules of the source tree.

Rules (see DESIGN.md, "Layers"):
  * platform/ includes nothing above it; nothing but app/ includes app/; nothing in src/ includes
    server/, and server/ includes nothing from the game above platform/.
  * Portable code includes the C++ library and C/POSIX system headers (the browser build has them
    too); a third-party header (SDL, curl, OpenSSL, ...) appears only in a back-end folder
    (platform/<x>/desktop or web), in app/, or in server/. A short allow-list names the header-only
    libraries that stay portable, each with the one folder that wraps it.
  * The JSON library is an implementation detail of platform/serial: only its .cpp files include
    it, anywhere in the repository (app/, server/, back ends, tests, benchmarks and fuzz targets
    use platform::Json).
  * Portable code never includes a back end: nothing outside a desktop/ or web/ folder (or app/)
    includes one.
  * No cycle between folders: the graph "folder A has a file that includes a file in folder B"
    must have no cycle. A folder here is a module of platform/ (platform/render, with its back ends
    platform/render/desktop and platform/render/web apart), a game layer as a whole (gameplay,
    session, content, online, ui: their own subfolders are one layer, except the few named in
    SUBLAYERS, which sit below their layer), app/, or a folder of server/.
Folders are taken from the tree as it stands, so new ones are checked without editing this file.
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
if len(sys.argv) == 3 and sys.argv[1] == "--root":  # another tree (tests of this script)
    ROOT = os.path.abspath(sys.argv[2])
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
GAME_LAYERS = {"ui", "online", "content", "session", "gameplay"}
BACKEND_DIRS = {"desktop", "web"}
# Game-layer subfolders counted apart: general widgets that the play field uses and the screens
# are built from sit below both.
SUBLAYERS = {"src/ui/widgets"}

# Header-only libraries that build for every target, with the one folder that may wrap each.
PORTABLE_THIRD_PARTY = {"nlohmann/": ("src/platform/serial",)}
# Libraries hidden behind one folder: only that folder's .cpp files include them, in every tree
# the check reads.
WRAPPED_ONLY = {"nlohmann/": "src/platform/serial"}
OTHER_TREES = ("tests", "bench", "fuzz")

# Edges known to close a cycle, left out of the cycle check until the code is reshaped; each run
# names them, and says when one is gone so its entry can go too.
KNOWN_CYCLE_EDGES = {}

CXX_STD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp
csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution expected filesystem format forward_list fstream functional future initializer_list iomanip
ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version experimental/coroutine
""".split())
# C and POSIX system headers.
C_SYSTEM = set("""
assert.h ctype.h errno.h fcntl.h float.h inttypes.h limits.h locale.h math.h poll.h pthread.h
sched.h signal.h spawn.h stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h strings.h time.h
unistd.h dirent.h ifaddrs.h netdb.h wchar.h
""".split())
C_SYSTEM_PREFIXES = ("sys/", "net/", "netinet/", "arpa/")


def rel(path):
    return os.path.relpath(path, ROOT).replace(os.sep, "/")


def folder_of(path):
    """The folder a file belongs to for the cycle check: src/platform/render,
    src/platform/render/desktop, src/gameplay (for src/gameplay/hud/...), server/score."""
    parts = os.path.dirname(path).split("/")
    if parts[0] == "src" and len(parts) > 2 and parts[1] == "platform":
        backend = next((i for i, p in enumerate(parts) if p in BACKEND_DIRS), None)
        return "/".join(parts[: backend + 1] if backend else parts[:3])
    for sub in SUBLAYERS:
        if "/".join(parts[: sub.count("/") + 1]) == sub:
            return sub
    return "/".join(parts[:2])


def layer_of(folder):
    """(top, sub): ("src", "platform"), ("src", "gameplay"), ("server", ...)."""
    parts = folder.split("/")
    if parts[0] == "src" and len(parts) > 1:
        return parts[1]
    return parts[0]


def is_backend(folder):
    return any(p in BACKEND_DIRS for p in folder.split("/"))


def may_use_third_party(folder):
    return is_backend(folder) or layer_of(folder) in ("app", "server")


def resolve(name, including):
    for base in (os.path.dirname(including), "src", "server"):
        candidate = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def sources(tops=("src", "server")):
    for top in tops:
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, top)):
            dirnames[:] = [d for d in dirnames if d not in ("node_modules", "build")]
            for f in sorted(filenames):
                if f.endswith(SOURCE_EXT):
                    yield rel(os.path.join(dirpath, f))


def wrapped_library_misuse(path, name):
    """Reason an include of a wrapped library from `path` is refused, or None."""
    for prefix, folder in WRAPPED_ONLY.items():
        if name.startswith(prefix):
            inside = os.path.dirname(path) == folder and path.endswith(".cpp")
            if not inside:
                return f"{path}: includes <{name}>, which only the .cpp files of {folder}/ may include"
    return None


def check_edge(src_folder, dst_folder):
    """Reason the include from src_folder to dst_folder breaks a rule, or None."""
    a, b = layer_of(src_folder), layer_of(dst_folder)
    if b == "app" and a != "app":
        return "only app/ includes app/"
    if b == "server" and a != "server":
        return "the game never includes server/"
    if a == "platform" and b != "platform":
        return "platform/ includes nothing above it"
    if a == "server" and b not in ("server", "platform"):
        return "server/ uses platform/ only"
    if is_backend(dst_folder) and not is_backend(src_folder) and a not in ("app", "server"):
        return "portable code never includes a back end"
    return None


def find_cycles(graph):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on_stack, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def main():
    errors = []
    graph = defaultdict(set)
    witness = {}
    for path in sources():
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        here = folder_of(path)
        graph[here]
        for kind, name in INCLUDE.findall(text):
            if kind == "<" and (why := wrapped_library_misuse(path, name)):
                errors.append(why)
                continue
            target = resolve(name, path) if kind == '"' else None
            if target is None:
                if kind == '"':
                    errors.append(f"{path}: includes \"{name}\", which is not in the tree")
                    continue
                if name in CXX_STD or name in C_SYSTEM or name.startswith(C_SYSTEM_PREFIXES):
                    continue
                allowed = [p for p, folders in PORTABLE_THIRD_PARTY.items() if name.startswith(p)]
                if allowed and any(here == f or here.startswith(f + "/") for f in PORTABLE_THIRD_PARTY[allowed[0]]):
                    continue
                if not may_use_third_party(here):
                    errors.append(f"{path}: includes the third-party header <{name}> outside a back end or app/")
                continue
            there = folder_of(target)
            if there == here:
                continue
            reason = check_edge(here, there)
            if reason:
                errors.append(f"{path}: includes {target}: {reason}")
            graph[here].add(there)
            witness.setdefault((here, there), f"{path} -> {target}")
    for path in sources(OTHER_TREES):
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for kind, name in INCLUDE.findall(f.read()):
                if kind == "<" and (why := wrapped_library_misuse(path, name)):
                    errors.append(why)
    for edge, why in sorted(KNOWN_CYCLE_EDGES.items()):
        if edge[1] in graph.get(edge[0], ()):
            print(f"check-layers: known cycle edge {edge[0]} -> {edge[1]} left out ({why})")
            graph[edge[0]].discard(edge[1])
        else:
            print(f"check-layers: {edge[0]} no longer includes {edge[1]}: drop it from KNOWN_CYCLE_EDGES")
    for comp in find_cycles(graph):
        members = set(comp)
        lines = [witness[(a, b)] for a in comp for b in sorted(graph[a]) if b in members]
        errors.append("include cycle between " + ", ".join(comp) + ":\n    " + "\n    ".join(lines))
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"check-layers: {len(errors)} problem(s)", file=sys.stderr)
        return 1
    print(f"check-layers: {sum(1 for _ in sources())} files in {len(graph)} folders, layers and cycles clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
