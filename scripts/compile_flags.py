"""The compile flags a file of the tree is checked with, from a build
folder's compile database: scripts/check-includes and scripts/check-tidy
check a header with the flags this gives it.

A header has no entry of its own. It takes the flags of its own source,
else of a source that includes it (its definitions are the ones the header
is written for), else of a source that includes it through other headers of
the tree (a test fixture's header reached through another fixture), else of
a test source of its folder, else of any source of its folder or of the
nearest folder above."""

import json
import shlex
import sys
from pathlib import Path


def load_database(build, tool):
    """For each source of the database (resolved): its directory and its
    compiler arguments."""
    path = build / "compile_commands.json"
    try:
        entries = json.loads(path.read_text())
    except (OSError, ValueError) as error:
        sys.exit(f"{tool}: cannot read {path}: {error}")
    commands = {}
    for entry in entries:
        source = Path(entry["directory"], entry["file"]).resolve()
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        commands[source] = (entry["directory"], arguments)
    return commands


def includes(root, source):
    """The includes of a file in order: a path resolved against the checkout
    for each quoted one, None for each one in angle brackets."""
    try:
        lines = source.read_text(errors="replace").splitlines()
    except OSError:
        return []
    found = []
    for line in lines:
        line = line.strip()
        if line.startswith("#include"):
            found.append((root / line.split('"')[1]).resolve() if line.count('"') >= 2 else None)
    return found


class HeaderFlags:
    """Chooses the flags of the headers of a tree from a compile database."""

    def __init__(self, root, commands):
        self.root = root
        self.commands = commands
        self.by_folder = {}
        for source in commands:
            self.by_folder.setdefault(source.parent, []).append(source)
        # Who includes each file: the database's sources, then the headers
        # they reach, read once each.
        self.includers = {}
        pending = sorted(commands)
        read = set(pending)
        while pending:
            file = pending.pop(0)
            for header in filter(None, includes(root, file)):
                self.includers.setdefault(header, []).append(file)
                if header not in read and header.is_file():
                    read.add(header)
                    pending.append(header)

    def source_including(self, header):
        """The first source that includes the header, directly or through
        other headers (nearest first); None when none does."""
        seen = {header}
        level = [header]
        while level:
            direct = [i for h in level for i in self.includers.get(h, []) if i in self.commands]
            if direct:
                return direct[0]
            following = []
            for file in level:
                for includer in self.includers.get(file, []):
                    if includer not in seen:
                        seen.add(includer)
                        following.append(includer)
            level = following
        return None

    def flags(self, header):
        """(directory, arguments) for the header, None when no source gives
        any."""
        own = header.with_suffix(".cpp")
        if own in self.commands:
            return self.commands[own]
        including = self.source_including(header)
        if including is not None:
            return self.commands[including]
        folder = header.parent
        while self.root in folder.parents or folder == self.root:
            sources = sorted(self.by_folder.get(folder, []))
            tests = [s for s in sources if s.stem.endswith("Test")]
            if tests:
                return self.commands[tests[0]]
            if sources:
                return self.commands[sources[0]]
            if folder == self.root:
                break
            folder = folder.parent
        return None


def is_precompiled_include(arguments, index):
    """Whether arguments[index] starts the options that force the build's
    precompiled header in: clang's -Xclang -include(-pch) -Xclang PATH, or
    -include PATH of a header CMake precompiles."""
    argument = arguments[index]
    if argument == "-Xclang" and index + 1 < len(arguments):
        return arguments[index + 1] in ("-include", "-include-pch")
    return argument == "-include" and index + 1 < len(arguments) and "cmake_pch" in arguments[index + 1]


def without_precompiled_header(arguments):
    """The arguments without the precompiled header, for a header's own unit:
    what it uses of the test framework or the toolkit it must include itself."""
    result = []
    index = 0
    while index < len(arguments):
        if is_precompiled_include(arguments, index):
            index += 4 if arguments[index] == "-Xclang" else 2
            continue
        result.append(arguments[index])
        index += 1
    return result


def compiler_options(arguments):
    """The options of a compile command without the compiler, its input and
    its output and dependency files."""
    result = []
    skip = False
    for argument in arguments[1:]:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument in ("-c", "-MD", "-MMD") or argument.endswith((".cpp", ".cc", ".cxx", ".c")):
            continue
        result.append(argument)
    return result
