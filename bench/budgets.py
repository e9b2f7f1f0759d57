#!/usr/bin/env python3
"""Measures the speed and memory budgets that need the built program rather than a benchmark, several
runs each, and prints min and median.

    bench/budgets.py [--build build/release] [--runs N] [--cpu N] [--db URL] [--baseline BUILD] autoplay|levels12|memory|launch|drawn|drawn-open|scale|server|all

autoplay  simulated over wall-clock time of `autoplay --levels 1` on definition 6 (the busiest level)
levels12  the median of the twelve rows' speeds of `autoplay --levels 12 --seed 1` (each run on a fresh
          folder); the rows without their speed are printed once, to compare with another build's
memory    VmHWM of the headless game after 180 s of level 6
launch    CLOCK_MONOTONIC before exec to the desktop program's first swap, under Xvfb, next to the same for
          the bare-window floor (bench/sk_bare_window), the two started alternately; with --baseline,
          that build's program too, in turn with them, next to the same floor
drawn     the desktop program's own frame times on level 6 under Xvfb (software GL)
drawn-open the same at 540x960 with every stall and spot of level 6 open and the camera on its last
          area, resumed from a stored level in progress; --baseline B measures B's program alternately
          with this one, each pinned to the core --cpu gives
scale     the frame cost per customer alive with 8 copies of the busiest level in one world over that
          with one copy (sk_bench's BM_ScaleBusiestLevelCopies, pinned to one core when taskset is there:
          --cpu, 5 unless told)
server    the maker's server under load next to nginx (bench/server_load.py, its rates from the compiled
          bench/sk_load, the clients on half our cores and the servers on the other half): posts per second and p99 at
          128 and 1,024 connections, normal p99 beside 1,000 slow clients, resident memory after a 1 GB
          chunked body and a 2,700-range request (at most 3 runs; each takes about half a minute); --db
          postgresql://... measures the PostgreSQL backend

Each run gets a fresh data folder whose player record is on level 6 (or 12 for odd autoplay runs, the
same definition a cycle later), so no run sees another's state.
"""
import argparse
import json
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

CPU = "5"
BASELINE = None

def level_folder(exe, level):
    """A data folder whose stored player is on `level` with no level in progress."""
    folder = tempfile.mkdtemp(prefix="sk-budget-")
    subprocess.run([exe, "play", "--headless", "--data-dir", folder, "--server", ""], input="wait 1\nquit\n",
                   text=True, capture_output=True, check=True)
    db = sqlite3.connect(os.path.join(folder, "prefs.db"))
    (text,) = db.execute("SELECT value FROM prefs WHERE key='gameStr'").fetchone()
    game = json.loads(text)
    game["levelNo"] = level
    db.execute("UPDATE prefs SET value=? WHERE key='gameStr'", (json.dumps(game, separators=(",", ":")),))
    db.execute("DELETE FROM prefs WHERE key='lastLevel'")
    db.commit()
    db.close()
    return folder


def summary(name, values, unit, budget):
    values = sorted(values)
    print(f"{name}: min {values[0]:.1f} {unit}, median {statistics.median(values):.1f} {unit} "
          f"over {len(values)} runs (budget {budget}); runs: {', '.join(f'{v:.1f}' for v in values)}")


def autoplay(exe, runs):
    ratios = []
    for n in range(runs):
        folder = level_folder(exe, 6 if n % 2 == 0 else 12)
        seed = 1 + n // 2
        out = subprocess.run([exe, "autoplay", "--levels", "1", "--seed", str(seed), "--data-dir", folder,
                              "--videos", "skip", "--json"],
                             text=True, capture_output=True).stdout
        # A late finish exits 1 but still prints its row, which is all that is read here.
        row = json.loads(out.strip().splitlines()[-1])
        ratios.append(float(row["speed"]))
        shutil.rmtree(folder)
    summary("autoplay on definition 6", ratios, "x", "at least 2,000 x")


def levels12(exe, runs):
    medians = []
    rows = None
    for _ in range(runs):
        out = subprocess.run([exe, "autoplay", "--levels", "12", "--seed", "1", "--json"], text=True,
                             capture_output=True).stdout
        played = [json.loads(line) for line in out.strip().splitlines()]
        medians.append(statistics.median(float(r["speed"]) for r in played))
        rows = [{k: v for k, v in r.items() if k != "speed"} for r in played]
    for r in rows or []:
        print(json.dumps(r, sort_keys=True))
    summary("autoplay --levels 12 --seed 1, median of the rows", medians, "x", "at least 2,000 x")


def memory(exe, runs):
    peaks = []
    for _ in range(runs):
        folder = level_folder(exe, 6)
        err = subprocess.run(["/usr/bin/time", "-f", "%M", exe, "play", "--headless", "--data-dir", folder],
                             input="wait 180\nstate\nquit\n", text=True, capture_output=True, check=True).stderr
        peaks.append(int(err.strip().splitlines()[-1]) / 1024.0)
        shutil.rmtree(folder)
    summary("headless game resident on level 6", peaks, "MB", "at most 24 MB")


class Xvfb:
    def __init__(self, display=":77", screen="1024x1024x24"):
        self.display = display
        self.process = subprocess.Popen(["Xvfb", display, "-screen", "0", screen, "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


def first_frame(command, env, start):
    err = subprocess.run(command, env=env, capture_output=True, text=True).stderr
    match = re.search(r"first frame at monotonic ([0-9.]+) ms", err)
    if not match:
        sys.exit(f"launch: no first-frame line from {command[0]}:\n" + err)
    return float(match.group(1)) - start


def launch(exe, runs):
    # The floor: a bare window made as the game's own is, cleared and swapped once (sk_bare_window),
    # started alternately with the game in the same batch.
    floor_exe = os.path.join(os.path.dirname(os.path.dirname(exe)), "bench", "sk_bare_window")
    has_floor = os.access(floor_exe, os.X_OK)
    times, floors = [], []
    with Xvfb() as x:
        env = dict(os.environ, DISPLAY=x.display, SK_REPORT_FIRST_FRAME="1")
        folder = level_folder(exe, 1)
        game = [exe, "--data-dir", folder, "--mute", "--frames", "1"]
        # One run first, untimed, so each timed one finds the program and libraries in the page cache,
        # as a player's second start does.
        subprocess.run(game, env=env, capture_output=True)
        if has_floor:
            subprocess.run([floor_exe], env=env, capture_output=True)
        baseline, base_times = None, []
        if BASELINE:
            base_exe = os.path.join(BASELINE, "app", "stallkeeper")
            if not os.access(base_exe, os.X_OK):
                sys.exit(f"{base_exe}: not built")
            base_folder = level_folder(base_exe, 1)
            baseline = [base_exe, "--data-dir", base_folder, "--mute", "--frames", "1"]
            subprocess.run(baseline, env=env, capture_output=True)
        for _ in range(runs):
            if has_floor:
                floors.append(first_frame([floor_exe], env, time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0))
            times.append(first_frame(game, env, time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0))
            if baseline:
                base_times.append(first_frame(baseline, env, time.clock_gettime(time.CLOCK_MONOTONIC) * 1000.0))
        shutil.rmtree(folder)
        if baseline:
            shutil.rmtree(base_folder)
    summary("launch to the first drawn frame", times, "ms", "at most 150 ms")
    if baseline:
        summary(f"the same for {BASELINE}", base_times, "ms", "none")
    if has_floor:
        summary("bare-window floor (sk_bare_window)", floors, "ms", "none")
        above = statistics.median(times) - statistics.median(floors)
        print(f"launch above the floor: {above:.1f} ms at the median (budget at most 15 ms)")
        if baseline:
            above = statistics.median(base_times) - statistics.median(floors)
            print(f"{BASELINE} above the floor: {above:.1f} ms at the median")
    else:
        print(f"{floor_exe}: not built, no floor")


def drawn(exe, runs):
    p99s, medians = [], []
    with Xvfb() as x:
        env = dict(os.environ, DISPLAY=x.display)
        for _ in range(runs):
            folder = level_folder(exe, 6)
            out = subprocess.run([exe, "--data-dir", folder, "--mute", "--frames", "3600", "--report-frame-time"],
                                 env=env, capture_output=True, text=True).stdout
            match = re.search(r"median ([0-9.]+) ms, 95% ([0-9.]+) ms, 99% ([0-9.]+) ms", out)
            if not match:
                sys.exit("drawn: no frame report:\n" + out)
            medians.append(float(match.group(1)))
            p99s.append(float(match.group(3)))
            shutil.rmtree(folder)
    summary("drawn frame of level 6, median", medians, "ms", "none")
    summary("drawn frame of level 6, p99", p99s, "ms", "at most 4 ms")


# Level 6's last camera area (of four): from there every element of the level is on screen.
LEVEL6_LAST_AREA = 3


def open_level_folder(exe):
    """A data folder holding level 6 in progress with every stall and spot open, the camera on its last area."""
    folder = level_folder(exe, 6)
    # A short headless start stores the level in progress, with as many stalls and spots as it has.
    subprocess.run([exe, "play", "--headless", "--data-dir", folder, "--server", ""], input="wait 1\nquit\n",
                   text=True, capture_output=True, check=True)
    db = sqlite3.connect(os.path.join(folder, "prefs.db"))
    (text,) = db.execute("SELECT value FROM prefs WHERE key='lastLevel'").fetchone()
    level = json.loads(text)
    level["toiletOpenType"] = [2] * len(level["toiletOpenType"])
    level["waitPointOpenType"] = [2] * len(level["waitPointOpenType"])
    level["camerePositionIndex"] = LEVEL6_LAST_AREA
    db.execute("UPDATE prefs SET value=? WHERE key='lastLevel'", (json.dumps(level, separators=(",", ":")),))
    db.commit()
    db.close()
    return folder


def drawn_open(exe, runs, baseline=None):
    programs = [("this build", exe)] + ([("baseline", baseline)] if baseline else [])
    pin = ["taskset", "-c", CPU] if shutil.which("taskset") else []
    p99s = {name: [] for name, _ in programs}
    medians = {name: [] for name, _ in programs}
    with Xvfb() as x:
        env = dict(os.environ, DISPLAY=x.display)
        for _ in range(runs):
            for name, program in programs:
                folder = open_level_folder(program)
                out = subprocess.run(pin + [program, "--data-dir", folder, "--mute", "--server", "", "--size",
                                            "540x960", "--frames", "3600", "--report-frame-time"],
                                     env=env, capture_output=True, text=True).stdout
                match = re.search(r"median ([0-9.]+) ms, 95% ([0-9.]+) ms, 99% ([0-9.]+) ms", out)
                if not match:
                    sys.exit(f"drawn-open: no frame report from {program}:\n" + out)
                medians[name].append(float(match.group(1)))
                p99s[name].append(float(match.group(3)))
                shutil.rmtree(folder)
    for name, _ in programs:
        summary(f"drawn frame of level 6 every element open, median ({name})", medians[name], "ms", "none")
        summary(f"drawn frame of level 6 every element open, p99 ({name})", p99s[name], "ms",
                "at most 4 ms, not above the baseline")


def scale(exe, runs):
    bench = os.path.join(os.path.dirname(os.path.dirname(exe)), "bench", "sk_bench")
    if not os.access(bench, os.X_OK):
        sys.exit(f"{bench}: not built")
    pin = ["taskset", "-c", CPU] if shutil.which("taskset") else []
    ratios = []
    per_copy = {}
    for _ in range(runs):
        out = subprocess.run(pin + [bench, "--benchmark_filter=ScaleBusiestLevelCopies", "--benchmark_format=json"],
                             text=True, capture_output=True, check=True).stdout
        cost = {int(b["copies"]): 1000 * float(b["us_per_customer"]) for b in json.loads(out)["benchmarks"]}
        for k, v in cost.items():
            per_copy.setdefault(k, []).append(v)
        ratios.append(cost[8] / cost[1])
    for k in sorted(per_copy):
        summary(f"frame cost per customer, {k} copies", per_copy[k], "ns", "none")
    ratios = [100 * r for r in ratios]
    summary("per-customer frame cost, 8 copies over 1", ratios, "%", "at most 125 %")


def server(exe, runs, db=""):
    program = os.path.join(os.path.dirname(os.path.dirname(exe)), "server", "stallkeeper-server")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "server_load.py")
    rows = []
    for _ in range(max(1, min(runs, 3))):
        out = subprocess.run([sys.executable, script, "--server", program, "--json"] + (["--db", db] if db else []), text=True,
                             capture_output=True, check=True).stdout
        rows.append(json.loads(out))
    by = lambda row, n: next(r for r in row["posts"] if r["connections"] == n)
    floor = lambda row, n: next((r for r in row["nginx"] if r["connections"] == n), {"rate": 0})
    summary("server posts/s at 128 over nginx's", [100.0 * by(r, 128)["rate"] / max(1, floor(r, 128)["rate"])
                                                   for r in rows], "%", "at least 50 %")
    summary("server p99 at 128 connections", [by(r, 128)["p99_ms"] for r in rows], "ms", "at most 50 ms")
    summary("server p99 at 1,024 connections", [by(r, 1024)["p99_ms"] for r in rows], "ms", "at most 200 ms")
    summary("normal p99 beside 1,000 slow clients over alone",
            [r["slow"]["with_1000_slow"]["p99_ms"] / r["slow"]["without"]["p99_ms"] for r in rows], "x", "at most 2 x")
    summary("resident growth after a 1 GB chunked body and a 2,700-range request",
            [(max(r["memory"]["after_1gb_chunked_kb"], r["memory"]["after_ranges_kb"]) - r["memory"]["idle_kb"]) / 1024
             for r in rows], "MB", "at most 10 MB")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", default="5", help="the core the scaling benchmark is pinned to")
    parser.add_argument("--db", default="", help="server: the records database (default: a fresh SQLite file)")
    parser.add_argument("--baseline", help="launch, drawn-open: another build folder, run in turn with this one")
    parser.add_argument("what", choices=["autoplay", "levels12", "memory", "launch", "drawn", "drawn-open", "scale",
                                         "server", "all"])
    args = parser.parse_args()
    global CPU, BASELINE
    CPU = args.cpu
    BASELINE = args.baseline
    exe = os.path.join(args.build, "app", "stallkeeper")
    if not os.access(exe, os.X_OK):
        sys.exit(f"{exe}: not built (cmake --build {args.build})")
    if args.what == "drawn-open":
        baseline = os.path.join(args.baseline, "app", "stallkeeper") if args.baseline else None
        if baseline and not os.access(baseline, os.X_OK):
            sys.exit(f"{baseline}: not built")
        drawn_open(exe, args.runs, baseline)
        return
    for what in ["autoplay", "memory", "launch", "drawn", "drawn_open", "scale", "server"] if args.what == "all" else [args.what]:
        if what == "server":
            server(exe, args.runs, args.db)
        else:
            globals()[what](exe, args.runs)


if __name__ == "__main__":
    main()
