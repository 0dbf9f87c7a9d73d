"""Where the CPU of the 5 s after load goes: per process and per thread, for bench/run's variants.

Runs each variant (interleaved, --rounds times) like bench/measure.py, and at the page's load
beacon and 5 s later reads utime+stime of every thread of the process tree. Prints the medians
by process role (UI, web, network, bwrap, xdg-dbus-proxy) and the busiest threads, by name.
A process that ends inside the window is not counted, as in bench/run.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402


def comm(path):
    try:
        with open(path + "/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def process_role(pid, root):
    if pid == root:
        return "ui"
    name = comm(f"/proc/{pid}")
    if name in ("bwrap", "xdg-dbus-proxy"):
        return name
    kind = measure.role(pid, root)
    return kind if kind != "other" else name or "other"


def thread_times(root):
    """{(role, thread name): CPU seconds} summed over the tree's threads, and per role."""
    threads = defaultdict(float)
    for pid in measure.descendants(root):
        role = process_role(pid, root)
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            path = f"/proc/{pid}/task/{tid}"
            try:
                with open(path + "/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue
            threads[(role, comm(path))] += (int(fields[11]) + int(fields[12])) / measure.TICK
    return threads


def run_once(command, env, demo, settle):
    runtime = tempfile.mkdtemp(prefix="kv-bench-")
    os.chmod(runtime, 0o700)
    env = dict(env, XDG_RUNTIME_DIR=runtime)
    command = measure.fresh_profile(command, runtime)
    seen = demo.beacons()
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while demo.beacons() == seen:
            if time.monotonic() - start > 60 or proc.poll() is not None:
                raise RuntimeError(f"{command[0]} never loaded the page")
            time.sleep(0.005)
        before = thread_times(proc.pid)
        time.sleep(settle)
        after = thread_times(proc.pid)
        return {key: after[key] - before.get(key, 0.0) for key in after}
    finally:
        measure.end_tree(proc, runtime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--only", action="append", default=[],
                        help="run only variants whose name contains this")
    args = parser.parse_args()
    build = os.path.join(measure.ROOT, args.build)
    demo = measure.Demo()
    try:
        variants = {name: v for name, v in measure.bench_variants(build, demo.url).items()
                    if not args.only or any(o in name for o in args.only)}
        runs = {name: [] for name in variants}
        for i in range(args.rounds):
            for name, (command, env) in variants.items():
                runs[name].append(run_once(command, env, demo, args.settle))
            print(f"round {i + 1}/{args.rounds} done", file=sys.stderr)
    finally:
        demo.close()

    for name, samples in runs.items():
        keys = set().union(*samples)
        median = {k: statistics.median(s.get(k, 0.0) for s in samples) for k in keys}
        roles = defaultdict(list)
        for s in samples:
            by_role = defaultdict(float)
            for (role, _), seconds in s.items():
                by_role[role] += seconds
            for role, seconds in by_role.items():
                roles[role].append(seconds)
        total = statistics.median(sum(s.values()) for s in samples)
        print(f"\n{name}: {total * 1000:.0f} ms CPU in {args.settle:g} s after load "
              f"(median of {len(samples)})")
        for role, values in sorted(roles.items(), key=lambda kv: -statistics.median(kv[1])):
            print(f"  {role:16} {statistics.median(values) * 1000:6.0f} ms")
        for (role, thread), seconds in sorted(median.items(), key=lambda kv: -kv[1])[:12]:
            if seconds > 0:
                print(f"    {role:10} {thread:18} {seconds * 1000:6.0f} ms")


if __name__ == "__main__":
    main()
