"""Measures start-up, memory and idle cost of the client against a bare WebKitGTK window.

Each variant opens the demo page; the page's load event sends a beacon to the demo server,
which is how start-up ends. Variants run interleaved (A B C A B C ...) and medians are kept.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICK = os.sysconf("SC_CLK_TCK")


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command name (state first), or None."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def descendants(root):
    parents = {}
    for name in os.listdir("/proc"):
        fields = stat_fields(name) if name.isdigit() else None
        if fields:
            parents[int(name)] = int(fields[1])
    tree, frontier = {root}, [root]
    while frontier:
        pid = frontier.pop()
        for child, parent in parents.items():
            if parent == pid and child not in tree:
                tree.add(child)
                frontier.append(child)
    return tree


def cpu_seconds(pids):
    total = 0.0
    for pid in pids:
        fields = stat_fields(pid)
        if fields:
            total += (int(fields[11]) + int(fields[12])) / TICK
    return total


def pss_mib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def role(pid, root):
    """Which of the browser's processes pid is: the program itself (UI), web, network or other."""
    if pid == root:
        return "ui"
    try:
        with open(f"/proc/{pid}/comm") as f:
            name = f.read()
        # Chromium's children rewrite their command line as one string: search it whole.
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            args = f.read()
    except OSError:
        return "other"
    if "WebProc" in name or b"--type=renderer" in args:
        return "web"
    if "NetworkPr" in name or b"--utility-sub-type=network.mojom.NetworkService" in args:
        return "network"
    return "other"


class Demo:
    def __init__(self):
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(ROOT, "demo", "server.py"), "--port", "0", "--quiet"],
            stdout=subprocess.PIPE, text=True)
        self.url = self.proc.stdout.readline().strip()

    def beacons(self):
        with urllib.request.urlopen(self.url + "/__requests", timeout=5) as r:
            return sum(1 for e in json.load(r) if str(e.get("path", e)).startswith("/__loaded"))

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def end_tree(proc, runtime):
    """Ends a measured program and everything it started, and removes its runtime folder."""
    for pid in sorted(descendants(proc.pid), reverse=True):
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
    shutil.rmtree(runtime, ignore_errors=True)


def fresh_profile(command, runtime):
    """Chromium gets a profile of its own in the run's private folder, new every run."""
    return [arg.replace("{profile}", os.path.join(runtime, "chromium")) for arg in command]


def measure(command, env, demo, settle, idle):
    runtime = tempfile.mkdtemp(prefix="kv-bench-")
    os.chmod(runtime, 0o700)
    env = dict(env, XDG_RUNTIME_DIR=runtime)
    command = fresh_profile(command, runtime)
    seen = demo.beacons()
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while demo.beacons() == seen:
            if time.monotonic() - start > 60 or proc.poll() is not None:
                raise RuntimeError(f"{command[0]} never loaded the page")
            time.sleep(0.005)
        startup = time.monotonic() - start
        at_load = cpu_seconds(descendants(proc.pid))
        time.sleep(settle)
        tree = descendants(proc.pid)
        after_settle = cpu_seconds(tree)
        pss = {"ui": 0.0, "web": 0.0, "network": 0.0, "other": 0.0}
        for pid in tree:
            pss[role(pid, proc.pid)] += pss_mib(pid)
        time.sleep(idle)
        idle_cpu = cpu_seconds(descendants(proc.pid)) - after_settle
        return {"startup": startup, "cpu_after_load": after_settle - at_load,
                "pss": sum(pss.values()), "pss_ui": pss["ui"], "pss_web": pss["web"],
                "pss_network": pss["network"], "pss_other": pss["other"], "idle_pct": 100 * idle_cpu / idle}
    finally:
        end_tree(proc, runtime)


# A fair Chromium on a closed network: a new profile every run, no first-run pages, nothing
# fetched in the background (components, safe-browsing lists, sync). As root it refuses to
# start with its own sandbox on, so there (only) it runs with --no-sandbox.
CHROMIUM_FLAGS = ["--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--password-store=basic",
                  "--window-size=1440,900", "--user-data-dir={profile}"]


def bench_variants(build, url, other_clients=()):
    """{name: (command, environment)} of the programs that open the demo page; other_clients
    adds ("NAME", "PATH") builds of the client, such as the one before a change."""
    client = os.path.join(build, "src", "client", "kestravane")
    bare = os.path.join(build, "bench", "bench_bare_window")
    base_env = {k: v for k, v in os.environ.items() if not k.startswith("WEBKIT_")}
    no_dmabuf = dict(base_env, WEBKIT_DISABLE_DMABUF_RENDERER="1")
    variants = {
        "bare window, default renderer": ([bare, url + "/"], base_env),
        "bare window, DMA-BUF renderer off": ([bare, url + "/"], no_dmabuf),
        "bare window, DMA-BUF off, web sandbox": ([bare, url + "/", "--sandbox"], no_dmabuf),
        "bare window, DMA-BUF off, page script every 5 s": (
            [bare, url + "/", "--page-script"], no_dmabuf),
    }
    chromium = shutil.which("chromium")
    if chromium:
        flags = CHROMIUM_FLAGS + (["--no-sandbox"] if os.geteuid() == 0 else [])
        variants["chromium --app"] = ([chromium, *flags, f"--app={url}/"], base_env)
    for name, path in other_clients:
        variants[name] = ([os.path.abspath(path), "-url", url], base_env)
    variants["kestravane"] = ([client, "-url", url], base_env)
    return variants


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--idle", type=float, default=60.0)
    # Start-up varies by tens of ms from run to run on a small machine; short extra runs,
    # interleaved the same way, make its median steady.
    parser.add_argument("--startup-pairs", type=int, default=15)
    parser.add_argument("--client", action="append", default=[], metavar="NAME=PATH",
                        help="also run another build of the client, such as the one before a change")
    args = parser.parse_args()
    build = os.path.join(ROOT, args.build)
    client = os.path.join(build, "src", "client", "kestravane")
    base_env = {k: v for k, v in os.environ.items() if not k.startswith("WEBKIT_")}

    demo = Demo()
    variants = bench_variants(build, demo.url, [c.split("=", 1) for c in args.client])
    results = {name: [] for name in variants}
    try:
        for i in range(args.pairs):
            for name, (command, env) in variants.items():
                results[name].append(measure(command, env, demo, args.settle, args.idle))
                print(f"run {i + 1}/{args.pairs} {name}: {results[name][-1]}", file=sys.stderr)
        for i in range(args.startup_pairs):
            for name, (command, env) in variants.items():
                startup = measure(command, env, demo, 0.3, 0.1)["startup"]
                results[name].append({"startup": startup})
            print(f"start-up run {i + 1}/{args.startup_pairs} done", file=sys.stderr)
        refresh = subprocess.run([os.path.join(build, "bench", "bench_page_script"), demo.url + "/"],
                                 capture_output=True, text=True, timeout=120, env=base_env)
    finally:
        demo.close()

    median = {name: {k: statistics.median(r[k] for r in runs if k in r) for k in runs[0]}
              for name, runs in results.items()}
    floor = median["bare window, default renderer"]
    print(f"| variant ({args.pairs} interleaved runs, {args.pairs + args.startup_pairs} for "
          f"start-up; medians) | start-up s | CPU s in {args.settle:g} s "
          f"after load | PSS MiB | idle CPU % of a core |")
    print("|---|---|---|---|---|")
    for name, m in median.items():
        print(f"| {name} | {m['startup']:.3f} ({m['startup'] / floor['startup']:.2f}x) "
              f"| {m['cpu_after_load']:.2f} ({m['cpu_after_load'] / max(floor['cpu_after_load'], 1e-9):.2f}x) "
              f"| {m['pss']:.0f} ({m['pss'] / floor['pss']:.2f}x) | {m['idle_pct']:.3f} |")
    print("\n| variant | PSS MiB: UI process | web process | network process | other |")
    print("|---|---|---|---|---|")
    for name, m in median.items():
        print(f"| {name} | {m['pss_ui']:.0f} | {m['pss_web']:.0f} | {m['pss_network']:.0f} "
              f"| {m['pss_other']:.0f} |")
    c = median["kestravane"]
    print()
    for peer in ("bare window, DMA-BUF renderer off", "bare window, DMA-BUF off, web sandbox",
                 "chromium --app", *(c.split("=", 1)[0] for c in args.client)):
        if peer in median:
            p = median[peer]
            print(f"kestravane against {peer}: start-up {c['startup'] / p['startup']:.2f}x, "
                  f"CPU after load {c['cpu_after_load'] / max(p['cpu_after_load'], 1e-9):.2f}x, "
                  f"PSS {c['pss'] / p['pss']:.2f}x, idle {c['idle_pct'] / max(p['idle_pct'], 1e-9):.2f}x")
    refreshing = median["bare window, DMA-BUF off, page script every 5 s"]
    print(f"kestravane idle CPU against the bare window running the same page script: "
          f"{c['idle_pct']:.3f} % against {refreshing['idle_pct']:.3f} %")
    print(f"one page refresh: {refresh.stdout.strip() or refresh.stderr.strip()[-300:]}")

    stripped = os.path.join(tempfile.mkdtemp(), "kestravane")
    subprocess.run(["strip", "-o", stripped, client], check=True)
    print(f"stripped binary: {os.path.getsize(stripped) / 1024:.0f} KiB")
    debs = sorted(f for f in os.listdir(build) if f.endswith(".deb"))
    if debs:
        print(f".deb: {os.path.getsize(os.path.join(build, debs[-1])) / 1024:.0f} KiB ({debs[-1]})")


if __name__ == "__main__":
    main()
