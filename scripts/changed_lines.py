"""What a change since a commit touched in each file, renames followed:
scripts/check-tidy skips a file whose changed lines are all includes, and
scripts/check-includes one that only moved (its includes naming the same
files at their new paths)."""

import collections
import posixpath
import re
import subprocess

HUNK = re.compile(r"^@@ -\d+(?:,\d+)? \+(\d+)(?:,(\d+))? @@")
INCLUDE = re.compile(r'\s*#\s*include\s*[<"]([^>"]*)[>"]')

Change = collections.namedtuple("Change", "lines only_includes only_moved")
UNCHANGED = Change(set(), True, True)


def changes(root, base):
    """For each file the change since base touched: the lines of it that the
    change added or rewrote; whether every line it added or removed is an
    include; and whether it only moved, its includes naming the same files
    (by name) as before. A moved file's lines count against its old self."""
    # A change may hold text files that are not UTF-8 (a fuzzer's reproducer).
    diff = subprocess.run(["git", "diff", "-M", "-l0", "-U0", "--no-color", "--no-ext-diff", base, "--"],
                          cwd=root, capture_output=True, text=True, errors="replace", check=False).stdout
    lines, only_includes, moved, included = {}, {}, {}, {}
    file, header = None, False

    def start(name, renamed):
        if name not in lines:
            lines[name], only_includes[name], moved[name] = set(), True, renamed
            included[name] = collections.Counter()

    for line in diff.splitlines():
        if line.startswith("diff --git "):
            file, header = None, True
        elif header and line.startswith("rename to "):
            file = line[len("rename to "):]
            start(file, renamed=True)
        elif header and line.startswith("+++ "):
            file = line[len("+++ b/"):] if line.startswith("+++ b/") else None
            if file is not None:
                start(file, renamed=False)
        elif file is None:
            continue
        elif line.startswith("@@"):
            header = False
            for first, count in HUNK.findall(line):
                lines[file].update(range(int(first), int(first) + (int(count) if count else 1)))
        elif not header and line[:1] in "+-":
            include = INCLUDE.match(line[1:])
            if include is None:
                only_includes[file] = False
            else:
                included[file][posixpath.basename(include[1])] += 1 if line[0] == "+" else -1
    return {name: Change(lines[name], only_includes[name],
                         moved[name] and only_includes[name] and not any(included[name].values()))
            for name in lines}
