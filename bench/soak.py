"""A trading day in a few minutes: the client and a bare WebKitGTK window side by side on the
demo site's live desk, sampled every 30 s for memory (PSS of the UI, web and network
processes), CPU and the page's own size; prints a table and the goals, writes a CSV and a plot.

Each program gets an X server, a demo site and private XDG folders of its own, so neither
draws over the other nor shares a cache with it (they share one private D-Bus session); both run at once, so the machine's other
load falls on both alike and the ratios between them hold even when the absolute figures
wander. Extra bare-window variants (--variant "NAME=ARGS") weigh one WebKit setting at a time.

--disrupt-every M gives the client a rough day on top: every M minutes its network drops (a
stand-in NetworkManager on a private system bus says disconnected and the site stops), and
half-way between two drops the machine sleeps (a stand-in logind says PrepareForSleep and
the site stops); each lasts --outage seconds, longer than a section, so a page load fails in
it. Then the site comes back with NetworkManager connected, or with the wake-up, and the
time until the page has loaded again is measured. The bare window runs undisturbed.
"""
import argparse
import csv
import os
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import json

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from measure import ROOT, cpu_seconds, descendants, pss_mib, role, stat_fields, TICK  # noqa: E402

CLIENT, BARE = "kestravane", "bare window"
ROLES = ("ui", "web", "network")


def has_render_node():
    try:
        return any(n.startswith("renderD") for n in os.listdir("/dev/dri"))
    except OSError:
        return False


def tree_cpu_seconds(root):
    """CPU of the live process tree plus what exited children left in the root's account."""
    fields = stat_fields(root)
    reaped = (int(fields[13]) + int(fields[14])) / TICK if fields else 0.0
    return cpu_seconds(descendants(root)) + reaped


def start_session_bus(workdir):
    """A private D-Bus session. What it starts on demand (the accessibility bus) gets private
    folders too, so no socket of the user's, or of a test running beside, is touched."""
    env = dict(os.environ)
    for name in ("HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        env[name] = os.path.join(workdir, "bus", name.lower())
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    read, write = os.pipe()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write}"],
                           pass_fds=(write,), env=env, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        address = f.readline().strip()
    if not address:
        raise RuntimeError("dbus-daemon did not start")
    return bus, address


class Program:
    """One program under test with its X server, demo site and private folders."""

    def __init__(self, name, command, home, env, workdir):
        self.name = name
        self.home = home
        self.dir = tempfile.mkdtemp(prefix="soak-", dir=workdir)
        os.chmod(self.dir, 0o700)
        self._xvfb, display = self._start_xvfb()
        self.site, self.url = self._start_site(0)
        folders = {k: os.path.join(self.dir, k.lower()) for k in (
            "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
            "XDG_STATE_HOME", "HOME")}
        for path in folders.values():
            os.makedirs(path, mode=0o700, exist_ok=True)
        self.env = dict(env, DISPLAY=display, **folders)
        self.command = [part.replace("{url}", self.url) for part in command]
        self.proc = None

    def _start_site(self, port):
        site = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(ROOT, "demo", "server.py"), "--port", str(port),
             "--quiet", "--home", self.home],
            stdout=subprocess.PIPE, text=True)
        url = site.stdout.readline().strip()
        if not url.startswith("http://"):
            raise RuntimeError("the demo site did not start")
        return site, url

    def site_down(self):
        self.site.terminate()
        self.site.wait()

    def site_up(self):
        """The site again on its port, with an empty request log."""
        self.site, _ = self._start_site(int(self.url.rsplit(":", 1)[1]))

    def _start_xvfb(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        return xvfb, ":" + number

    def start(self):
        self.proc = subprocess.Popen(self.command, env=self.env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

    def get(self, path):
        with urllib.request.urlopen(self.url + path, timeout=5) as r:
            return json.load(r)

    def loaded(self):
        return any(str(e.get("path", "")).startswith("/__loaded") for e in self.get("/__requests"))

    def sample(self):
        if self.proc.poll() is not None:
            raise RuntimeError(f"{self.name} exited with status {self.proc.returncode}")
        pss = dict.fromkeys(ROLES, 0.0)
        for pid in descendants(self.proc.pid):
            kind = role(pid, self.proc.pid)
            if kind in pss:
                pss[kind] += pss_mib(pid)
        try:
            page = self.get("/__feed-stats")
        except (OSError, ValueError):
            page = {}
        return {"pss": pss, "cpu": tree_cpu_seconds(self.proc.pid), "page": page}

    def stop(self):
        if self.proc:
            for pid in sorted(descendants(self.proc.pid), reverse=True):
                try:
                    os.kill(pid, signal.SIGTERM)
                except OSError:
                    pass
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for helper in (self.site, self._xvfb):
            helper.terminate()
            helper.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def total(sample):
    return sum(sample["pss"].values())


def cpu_per_minute(samples, i, interval):
    """CPU seconds per minute over the minute that ends at sample i."""
    back = max(1, round(60 / interval))
    j = max(0, i - back)
    span = (samples[i]["t"] - samples[j]["t"]) / 60
    return (samples[i]["cpu"] - samples[j]["cpu"]) / span if span > 0 else 0.0


def level(samples, seconds, interval):
    """PSS at a time: the median of the samples within one interval of it. The page moves to
    another section every minute, and a sample that falls on a page load reads high or low."""
    near = [s for s in samples if abs(s["t"] - seconds) <= interval + 1]
    return statistics.median(total(s) for s in near or samples[-1:])


def read_csv(path):
    samples = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            number = lambda key: float(row[key]) if row[key] not in ("", "None") else None
            samples.setdefault(row["program"], []).append({
                "t": float(row["seconds"]), "cpu": float(row["cpu_s"]),
                "pss": {r: float(row[f"pss_{r}_mib"]) for r in ROLES},
                "page": {"messages": number("page_messages"), "nodes": row["page_nodes"] or None,
                         "jsHeap": number("js_heap")}})
    return samples


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default="build-release")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--interval", type=float, default=30, help="seconds between samples")
    parser.add_argument("--messages", type=int, default=20, help="messages a second")
    parser.add_argument("--ticks", type=int, default=50, help="price ticks a second")
    parser.add_argument("--every", type=int, default=60, help="seconds on a section")
    parser.add_argument("--out", help="folder for soak.csv and soak.png (default BUILD/soak)")
    parser.add_argument("--variant", action="append", default=[], metavar="NAME=ARGS",
                        help="also run the bare window with ARGS (such as --no-page-cache)")
    parser.add_argument("--from-csv", help="report on the samples of an earlier run instead")
    parser.add_argument("--disrupt-every", type=float, default=0, metavar="M",
                        help="a network drop every M minutes and a sleep between (0: none)")
    parser.add_argument("--outage", type=float, default=75,
                        help="seconds each drop or sleep lasts")
    args = parser.parse_args()
    if args.from_csv:
        report(read_csv(args.from_csv), args, args.out or os.path.dirname(args.from_csv))
        return

    build = os.path.join(ROOT, args.build)
    out = args.out or os.path.join(build, "soak")
    os.makedirs(out, exist_ok=True)
    client = os.path.join(build, "src", "client", "kestravane")
    bare = os.path.join(build, "bench", "bench_bare_window")
    home = f"/live?messages={args.messages}&ticks={args.ticks}&every={args.every}"

    env = {k: v for k, v in os.environ.items() if not k.startswith("WEBKIT_")}
    # The same renderer for all: the client turns DMA-BUF off without a render node.
    if not has_render_node():
        env["WEBKIT_DISABLE_DMABUF_RENDERER"] = "1"
    commands = {CLIENT: [client, "-url", "{url}"], BARE: [bare, "{url}/"]}
    for variant in args.variant:
        name, _, extra = variant.partition("=")
        commands[name] = [bare, "{url}/", *shlex.split(extra)]

    workdir = tempfile.mkdtemp(prefix="kv-soak-")
    programs = []
    samples = {name: [] for name in commands}
    bus = system_bus = rough_day = None
    try:
        bus, env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(workdir)
        client_env = dict(env)
        if args.disrupt_every:
            system_bus, address = start_session_bus(os.path.join(workdir, "system"))
            client_env.update(DBUS_SYSTEM_BUS_ADDRESS=address,
                              GIO_USE_NETWORK_MONITOR="networkmanager")
        for name, command in commands.items():
            programs.append(Program(name, command, home, client_env if name == CLIENT else env,
                                    workdir))
        if args.disrupt_every:
            rough_day = RoughDay(programs[0], address, args.disrupt_every * 60, args.outage)
        for program in programs:
            program.start()
        deadline = time.monotonic() + 120
        waiting = list(programs)
        while waiting:
            if time.monotonic() > deadline:
                raise RuntimeError("never loaded the page: " + ", ".join(p.name for p in waiting))
            waiting = [p for p in waiting if not p.loaded()]
            time.sleep(0.2)
        start = time.monotonic()
        end = args.minutes * 60
        if rough_day:
            rough_day.start(start, end)
        n = 0
        while True:
            due = start + n * args.interval
            time.sleep(max(0.0, due - time.monotonic()))
            t = time.monotonic() - start
            for program in programs:
                s = program.sample()
                s["t"] = t
                samples[program.name].append(s)
            print(f"{t / 60:5.1f} min " + "  ".join(
                f"{p.name}: {total(samples[p.name][-1]):.0f} MiB" for p in programs),
                file=sys.stderr, flush=True)
            if t >= end - 1:
                break
            n += 1
    finally:
        if rough_day:
            rough_day.stop()
        for program in programs:
            program.stop()
        for daemon in (bus, system_bus):
            if daemon:
                daemon.terminate()
                daemon.wait()
        shutil.rmtree(workdir, ignore_errors=True)

    report(samples, args, out, rough_day.events if rough_day else None)


class RoughDay:
    """Drops the network and sends the machine to sleep on a schedule, in a thread of its
    own, and measures how soon the client's page is loaded again after each."""

    def __init__(self, program, system_bus, every, outage):
        from system_standins import FakeLogind, FakeNetworkManager
        self.program, self.every, self.outage = program, every, outage
        self.nm = FakeNetworkManager(system_bus).start()
        self.login = FakeLogind(system_bus).start()
        self.events = []  # (minute, what, seconds until the page loaded or None)
        self._quit = threading.Event()
        self._thread = None

    def start(self, start, end):
        self._thread = threading.Thread(target=self._run, args=(start, end), daemon=True)
        self._thread.start()

    def stop(self):
        self._quit.set()
        if self._thread:
            self._thread.join(self.outage + 30)
        self.nm.stop()
        self.login.stop()

    def _run(self, start, end):
        n = 1
        while True:
            due = start + n * self.every / 2
            if due + self.outage + 10 > start + end or self._quit.wait(max(0, due - time.monotonic())):
                return
            what = "network drop" if n % 2 else "sleep"
            print(f"{(time.monotonic() - start) / 60:5.1f} min {what}", file=sys.stderr, flush=True)
            if what == "network drop":
                self.nm.disconnect()
            else:
                self.login.sleep()
            self.program.site_down()
            if self._quit.wait(self.outage):
                self.program.site_up()
                return
            self.program.site_up()
            back = time.monotonic()
            if what == "network drop":
                self.nm.connect()
            else:
                self.login.wake()
            took = None
            while time.monotonic() - back < 30 and not self._quit.is_set():
                try:
                    if self.program.loaded():
                        took = time.monotonic() - back
                        break
                except (OSError, ValueError):
                    pass
                time.sleep(0.1)
            self.events.append(((back - start) / 60, what, took))
            print(f"{(time.monotonic() - start) / 60:5.1f} min back after the {what}: "
                  f"{'never' if took is None else f'{took:.1f} s'}", file=sys.stderr, flush=True)
            n += 1


def write_csv(samples, path):
    with open(path, "w", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(["program", "seconds", *[f"pss_{r}_mib" for r in ROLES], "pss_mib",
                         "cpu_s", "page_messages", "page_nodes", "js_heap"])
        for name, runs in samples.items():
            for s in runs:
                writer.writerow([name, f"{s['t']:.1f}", *[f"{s['pss'][r]:.1f}" for r in ROLES],
                                 f"{total(s):.1f}", f"{s['cpu']:.2f}", s["page"].get("messages"),
                                 s["page"].get("nodes"), s["page"].get("jsHeap")])


def report(samples, args, out, events=None):
    names = list(samples)
    interval = args.interval
    per_minute = max(1, round(60 / interval))

    os.makedirs(out, exist_ok=True)
    csv_path = os.path.join(out, "soak.csv")
    if not args.from_csv or os.path.abspath(args.from_csv) != os.path.abspath(csv_path):
        write_csv(samples, csv_path)

    print(f"Feed: {args.messages} messages/s, {args.ticks} ticks/s, a new section every "
          f"{args.every} s; {args.minutes:g} min, a sample every {interval:g} s.\n")
    print("| min | " + " | ".join(f"{n}: PSS MiB (UI/web/net) | CPU s/min | page nodes"
                                  for n in names) + " |")
    print("|---|" + "---|---|---|" * len(names))
    rows = range(0, len(samples[names[0]]), per_minute)
    for i in rows:
        cells = []
        for name in names:
            s = samples[name][min(i, len(samples[name]) - 1)]
            p = s["pss"]
            cells.append(f"{total(s):.0f} ({p['ui']:.0f}/{p['web']:.0f}/{p['network']:.0f}) | "
                         f"{cpu_per_minute(samples[name], i, interval) if i else 0:.1f} | "
                         f"{s['page'].get('nodes') or '–'}")
        print(f"| {samples[names[0]][i]['t'] / 60:.0f} | " + " | ".join(cells) + " |")
    heaps = [s["page"].get("jsHeap") for s in samples[names[0]]]
    if not any(heaps):
        print("\nJS heap: not reported (this WebKit has no performance.memory); "
              "the page's element count stands in for it.")

    def summary(name):
        s, end = samples[name], samples[name][-1]
        # The last 10 minutes, or all but the first minute of a shorter run.
        since = next(x for x in s if x["t"] >= max(min(60, end["t"]), end["t"] - 600) - 1)
        minutes = (end["t"] - since["t"]) / 60
        return {"end": level(s, end["t"], interval), "two": level(s, 120, interval),
                "cpu": (end["cpu"] - since["cpu"]) / minutes if minutes > 0 else 0.0}

    stats = {name: summary(name) for name in names}
    c, b = stats[CLIENT], stats[BARE]
    print(f"\nPSS at a time: the median of the samples within {interval:g} s of it (the page "
          "switches section every minute, which makes single samples jump).")
    print("\n| program | PSS at 2 min | PSS at end | growth end/2 min | end vs bare window "
          "| CPU s/min, last 10 min | vs bare window |")
    print("|---|---|---|---|---|---|---|")
    for name in names:
        s = stats[name]
        print(f"| {name} | {s['two']:.0f} | {s['end']:.0f} | {s['end'] / s['two']:.2f}x "
              f"| {s['end'] / b['end']:.2f}x | {s['cpu']:.1f} | {s['cpu'] / max(b['cpu'], 1e-9):.2f}x |")

    goals = [
        ("client PSS at the end ≤ 1.10x its PSS at 2 min", c["end"] / c["two"], 1.10),
        ("client PSS at the end ≤ 0.85x the bare window's", c["end"] / b["end"], 0.85),
        ("client CPU/min, last 10 min ≤ 1.0x the bare window's",
         c["cpu"] / max(b["cpu"], 1e-9), 1.0),
    ]
    if events is not None:
        print("\n| min | what | page loaded again after |\n|---|---|---|")
        for minute, what, took in events:
            print(f"| {minute:.1f} | {what} | {'never' if took is None else f'{took:.1f} s'} |")
        slowest = max((took if took is not None else float("inf")) for _, _, took in events) \
            if events else float("inf")
        goals.append(("page loaded again ≤ 5 s after each wake or reconnect (the slowest)",
                      slowest, 5.0, " s"))
    print("\n| goal | result |\n|---|---|")
    for text, value, limit, *unit in goals:
        unit = unit[0] if unit else "x"
        verdict = "met" if value <= limit else f"missed by {value - limit:.3f}{unit}"
        print(f"| {text} | {value:.3f}{unit}, {verdict} |")

    plot(samples, os.path.join(out, "soak.png"), interval)


def plot(samples, path, interval):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("\nno plot: python3-matplotlib is missing (scripts/deps installs it)")
        return
    figure, (memory, cpu) = plt.subplots(2, 1, figsize=(9, 7), sharex=True,
                                         gridspec_kw={"height_ratios": [2, 1]})
    for name, s in samples.items():
        minutes = [x["t"] / 60 for x in s]
        line, = memory.plot(minutes, [total(x) for x in s], label=f"{name}: all processes")
        memory.plot(minutes, [x["pss"]["web"] for x in s], linestyle="--", color=line.get_color(),
                    label=f"{name}: web process")
        cpu.plot(minutes[1:], [cpu_per_minute(s, i, interval) for i in range(1, len(s))],
                 color=line.get_color(), label=name)
    memory.set_ylabel("PSS, MiB")
    memory.set_ylim(bottom=0)
    memory.legend(fontsize="small")
    memory.grid(alpha=0.3)
    memory.set_title("The live desk on the demo site: memory and CPU over time")
    cpu.set_ylabel("CPU s per minute")
    cpu.set_xlabel("minutes after the page loaded")
    cpu.set_ylim(bottom=0)
    cpu.grid(alpha=0.3)
    figure.tight_layout()
    figure.savefig(path, dpi=90)
    print(f"\nplot: {path}")


if __name__ == "__main__":
    main()
