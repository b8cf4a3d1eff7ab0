"""bench_profile.py - where a client's CPU goes per GiB: with perf, cpu-clock samples (one per
millisecond of CPU, threads included) summed by shared object and by symbol."""

import os
import re
import subprocess
import tempfile

PERIOD_NS = 1_000_000
ROW = re.compile(r"^\s*[\d.]+%\s+(\d+)\s+(\S+)\s+\[(.)\]\s+(.+?)\s*$")


def perf_usable():
    """perf can sample this machine's CPU clock (hardware counters are not needed)."""
    with tempfile.TemporaryDirectory() as directory:
        data = os.path.join(directory, "probe.data")
        try:
            done = subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-o", data, "--",
                                   "true"], capture_output=True)
        except OSError:
            return False
        return done.returncode == 0 and os.path.exists(data)


def sample(command, env):
    """Runs command under perf; {(object, symbol): CPU seconds}."""
    with tempfile.TemporaryDirectory() as directory:
        data = os.path.join(directory, "perf.data")
        done = subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-c", str(PERIOD_NS),
                               "-o", data, "--"] + command, env=env, capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"perf record {command[0]} failed: {done.stderr}")
        report = subprocess.run(["perf", "report", "-i", data, "--stdio", "-n", "--no-children",
                                 "--sort", "dso,sym", "-g", "none"], capture_output=True,
                                text=True)
    seconds = {}
    for line in report.stdout.splitlines():
        match = ROW.match(line)
        if match:
            key = (match.group(2), match.group(4))
            seconds[key] = seconds.get(key, 0) + int(match.group(1)) * PERIOD_NS / 1e9
    return seconds


def by_object(seconds):
    totals = {}
    for (shared_object, _), value in seconds.items():
        totals[shared_object] = totals.get(shared_object, 0) + value
    return totals


def object_name(path):
    """libcrypto.so.3 for /usr/lib/x86_64-linux-gnu/libcrypto.so.3, [kernel] for the kernel."""
    return "[kernel]" if path.startswith("[kernel") else os.path.basename(path)
