"""What the render tools' benchmark scripts (ab-bench, peer-bench) share:
running one render with --bench, pinned, and reading its figures."""

import re
import statistics
import subprocess
import sys

BENCH_LINE = re.compile(r"cpu seconds per audio second:\s*([0-9.eE+-]+)")
BLOCK_LINE = re.compile(r"block cpu microseconds: first ([0-9.]+), average ([0-9.]+), worst ([0-9.]+)")


NOT_RUNNING_LINE = re.compile(r"thread not running:\s*([0-9.eE+-]+) s")
CPU_LINE = re.compile(r"^cpu:\s*([0-9.eE+-]+) s", re.MULTILINE)

# A run whose thread waited for its processor longer than this share of the
# time it measured (another process ran there, perhaps inside a block's
# bracket) is run again, up to RETRIES times; the least disturbed one counts.
MAX_NOT_RUNNING_SHARE = 0.01
RETRIES = 8


def bench_once(command, cpus, env=None):
    """CPU seconds per audio second, then the first, average and worst block
    in microseconds, of one --bench run of command, pinned to cpus, that
    another process did not disturb (see MAX_NOT_RUNNING_SHARE)."""
    best = None
    for _ in range(RETRIES):
        figures, disturbance = bench_run(command, cpus, env)
        if best is None or disturbance < best[1]:
            best = (figures, disturbance)
        if disturbance <= MAX_NOT_RUNNING_SHARE:
            break
    return best[0]


def bench_run(command, cpus, env):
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
    not_running = NOT_RUNNING_LINE.search(result.stdout)
    measured = CPU_LINE.search(result.stdout)
    disturbance = 0.0
    if not_running and measured:
        disturbance = float(not_running.group(1)) / max(float(measured.group(1)), 1e-4)
    return (float(match.group(1)),) + block_figures, disturbance


def medians(runs):
    return [statistics.median(column) for column in zip(*runs)]
