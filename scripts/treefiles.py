"""The files of the checkout, as the project's checks read them."""
import fnmatch
import subprocess
from pathlib import Path


def tree_files(root, *patterns):
    """The files below root that git tracks and the new ones it does not
    ignore, deleted ones left out; without git, every file outside the
    build and hidden folders. Patterns narrow them as git's pathspecs do
    ("resources/*.xml" reaches any depth)."""
    root = Path(root)
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard", *patterns], capture_output=True)
    if listed.returncode == 0:
        names = [name for name in listed.stdout.decode().split("\0") if name]
    else:
        names = []
        for path in root.rglob("*"):
            relative = path.relative_to(root)
            if relative.parts[0] == "build" or any(part.startswith(".") for part in relative.parts):
                continue
            if not patterns or any(fnmatch.fnmatch(relative.as_posix(), pattern) for pattern in patterns):
                names.append(relative.as_posix())
    return [root / name for name in sorted(names) if (root / name).is_file()]
