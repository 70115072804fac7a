"""What the render tools' benchmark scripts (ab-bench, peer-bench) share:
running one render with --bench, pinned, and reading its figures."""

import re
import statistics
import subprocess
import sys

BENCH_LINE = re.compile(r"cpu seconds per audio second:\s*([0-9.eE+-]+)")
BLOCK_LINE = re.compile(r"block cpu microseconds: first ([0-9.]+), average ([0-9.]+), worst ([0-9.]+)")


def bench_once(command, cpus, env=None):
    """CPU seconds per audio second, then the first, average and worst block
    in microseconds, of one --bench run of command, pinned to cpus."""
    if cpus:
        command = ["taskset", "-c", cpus] + command
    result = subprocess.run(command, capture_output=True, text=True, check=False, env=env)
    if result.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({result.returncode}):\n{result.stderr.strip()}")
    match = BENCH_LINE.search(result.stdout)
    if match is None:
        sys.exit(f"{' '.join(command)} printed no bench figure:\n{result.stdout.strip()}")
    blocks = BLOCK_LINE.search(result.stdout)
    block_figures = tuple(float(x) for x in blocks.groups()) if blocks else (float("nan"),) * 3
    return (float(match.group(1)),) + block_figures


def medians(runs):
    return [statistics.median(column) for column in zip(*runs)]
