#!/usr/bin/env python3
"""CPU seconds each translation unit of src/ takes to compile, slowest first.

Usage: scripts/compile-times.py [BUILD_DIR] [COUNT] [JOBS]
  BUILD_DIR  a configured build folder (default: build)
  COUNT      how many of the slowest to list (default: 5)
  JOBS       compiles run side by side (default: 6)

Each compile is run again from the build's compile_commands.json, its object
written to /dev/null, and timed as user plus system CPU, so the figures hardly
depend on how many compiles share the machine.
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys


def compile_seconds(entry):
    command = re.sub(r" -o \S+", " -o /dev/null", entry["command"])
    before = os.times()
    subprocess.run(command, shell=True, cwd=entry["directory"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = os.times()
    used = (after.children_user - before.children_user) + (after.children_system -
                                                           before.children_system)
    return used, entry["file"]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 6
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    source = os.path.join(root, "src") + os.sep
    with open(os.path.join(build, "compile_commands.json")) as commands:
        entries = [e for e in json.load(commands) if e["file"].startswith(source)]
    # One process per compile: children's times are summed per process.
    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        times = sorted(pool.map(compile_seconds, entries), reverse=True)
    slowest = times[:count]
    for seconds, path in slowest:
        print(f"{seconds:6.2f} s  {os.path.relpath(path, root)}")
    print(f"{sum(s for s, _ in slowest):6.2f} s  the {len(slowest)} slowest")
    print(f"{sum(s for s, _ in times):6.2f} s  all {len(times)} files of src/")


if __name__ == "__main__":
    main()
