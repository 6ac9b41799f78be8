#!/usr/bin/env python3
"""Coverage of the forecast's prediction bounds on simulated series.

For each model, simulates series of 200 values plus 10 held out, fits them with
veltrana-cli, forecasts the 10 held-out positions after the last value with --intervals,
and counts how many held-out values fall inside the 80% and 95% bounds, per step.

    scripts/coverage-study.py CLI [--series 1000] [--jobs 3] [--mode float|precise]
                              [--last 200] [--seed 1]

Box-Jenkins signs, as the program's models: w_t = phi w_(t-1) + e_t - theta e_(t-1).
Not part of the test suite: it takes minutes and its figures are statistical.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import tempfile

MODELS = [
    # name, d, p, q, phi, theta, level
    ("AR(1) phi=0.7", 0, 1, 0, 0.7, 0.0, 100.0),
    ("ARMA(1,1) phi=0.6 theta=0.3", 0, 1, 1, 0.6, 0.3, 100.0),
    ("ARIMA(0,1,1) theta=0.5", 1, 0, 1, 0.0, 0.5, 100.0),
]
LENGTH, HELD, BURN = 200, 10, 100


def simulate(rng, d, phi, theta, level):
    w_prev, e_prev, out = 0.0, 0.0, []
    for _ in range(BURN + LENGTH + HELD):
        e = rng.gauss(0.0, 1.0)
        w = phi * w_prev + e - theta * e_prev
        w_prev, e_prev = w, e
        out.append(w)
    out = out[BURN:]
    if d == 1:
        x, s = [], level
        for w in out:
            s += w
            x.append(s)
        return x
    return [level + w for w in out]


def one(task):
    cli, model, seed, mode, last = task
    name, d, p, q, phi, theta, level = model
    values = simulate(random.Random(seed), d, phi, theta, level)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "series.txt"), "w") as f:
            for v in values[:LENGTH]:
                f.write("%.6f\n" % v)
        args = [cli, "run", "series.txt", "--arima", "%d,%d,%d" % (d, p, q), "--forecast",
                "end,%d,%d" % (HELD, last), "--intervals"]
        if mode == "precise":
            args += ["--precise", "--all-values"]
        r = subprocess.run(args, cwd=folder, capture_output=True, text=True)
    rows = [line.split() for line in r.stdout.splitlines()]
    if r.returncode != 0 or len(rows) != HELD or any(len(row) != 5 for row in rows):
        return name, None
    inside80, inside95 = [], []
    for l, row in enumerate(rows):
        v, lo80, hi80, lo95, hi95 = map(float, row)
        actual = values[LENGTH + l]
        inside80.append(lo80 <= actual <= hi80)
        inside95.append(lo95 <= actual <= hi95)
    return name, (inside80, inside95)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--series", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--mode", choices=["float", "precise"], default="float")
    ap.add_argument("--last", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    cli = os.path.abspath(a.cli)
    tasks = [(cli, m, a.seed * 1000003 + k * 7919 + i, a.mode, a.last)
             for k, m in enumerate(MODELS) for i in range(a.series)]
    results = {m[0]: [] for m in MODELS}
    failed = {m[0]: 0 for m in MODELS}
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for name, r in pool.map(one, tasks):
            if r is None:
                failed[name] += 1
            else:
                results[name].append(r)
    print("mode %s, %d series of %d values, %d held out, last %d" % (a.mode, a.series, LENGTH, HELD, a.last))
    for m in MODELS:
        name = m[0]
        rs = results[name]
        if not rs:
            print("%s: no successful fit (%d failed)" % (name, failed[name]))
            continue
        per95 = [sum(r[1][l] for r in rs) / len(rs) for l in range(HELD)]
        per80 = [sum(r[0][l] for r in rs) / len(rs) for l in range(HELD)]
        print("%s: %d fitted, %d failed" % (name, len(rs), failed[name]))
        print("  95%% per step: %s  mean %.3f  min %.3f" % (" ".join("%.3f" % c for c in per95),
                                                          sum(per95) / HELD, min(per95)))
        print("  80%% per step: %s  mean %.3f" % (" ".join("%.3f" % c for c in per80), sum(per80) / HELD))


if __name__ == "__main__":
    main()
