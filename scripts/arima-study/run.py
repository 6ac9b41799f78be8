#!/usr/bin/env python3
"""Study of the default automatic ARIMA (`--arima auto`, nothing else) against the peer
tool's auto.arima, on the panel export.R writes: every series forecast from its end over
the held-out horizon. Reports per category (yearly, quarterly, monthly) the median MASE,
the mean sMAPE, refusals, explosions (a forecast off by more than 50 scaled errors or not
finite) and kept fits the runner warns about (not stationary or not invertible).
For measurement only; not part of the tests.

  python3 run.py CLI DATADIR [--flags "..."] [--rows]
"""
import argparse, csv, math, os, shutil, statistics, subprocess, tempfile, time

def values(path):
    with open(path) as f:
        return [float(x) for x in f.read().split()]

def scale(train, period):
    m = period if period > 1 and len(train) > period else 1
    return sum(abs(train[t] - train[t - m]) for t in range(m, len(train))) / (len(train) - m)

def mase(train, test, fc, period):
    s = scale(train, period)
    return sum(abs(a - b) for a, b in zip(test, fc)) / len(test) / s if s > 0 else float("nan")

def smape(test, fc):
    return 200 * sum(abs(a - b) / (abs(a) + abs(b)) for a, b in zip(test, fc) if abs(a) + abs(b) > 0) / len(test)

def run_cli(cli, train, h, period, flags, work):
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    data = os.path.join(work, "series.txt")
    with open(data, "w") as f:
        f.write("".join(repr(v) + "\n" for v in train))
    args = [cli, "run", data, "--arima", "auto"] + (["--season", str(period)] if period > 1 else [])
    args += flags + ["--forecast", f"end,{h}"]
    r = subprocess.run(args, cwd=work, capture_output=True, text=True)
    lines = r.stdout.splitlines()
    model = next((l.split(": ", 1)[1] for l in lines if l.startswith("orders: ")), "")
    const = next((l.split(": ", 1)[1] for l in lines if l.startswith("constant: ")), "")
    season = next((l.split(": ", 1)[1] for l in lines if l.startswith("season: ")), "")
    model += (" (" + season + ")" if season else "") + (" c" if const == "yes" else "")
    fc = []
    for l in lines:
        if l and ":" not in l:
            try:
                fc.append(float(l))
            except ValueError:
                pass
    warn = [l for l in r.stderr.splitlines() if l.startswith("warning")]
    return r.returncode, fc[-h:], warn, model, r.stderr.strip()

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("data")
    ap.add_argument("--flags", default="")
    ap.add_argument("--rows", action="store_true", help="print every series")
    a = ap.parse_args()
    rows = list(csv.DictReader(open(os.path.join(a.data, "panel.csv"))))
    work = tempfile.mkdtemp()
    result = {}
    started = time.time()
    for r in rows:
        tag = f"{r['category']}-{r['name']}"
        train = values(os.path.join(a.data, tag + ".train"))
        test = values(os.path.join(a.data, tag + ".test"))
        peer = values(os.path.join(a.data, tag + ".r"))
        h, period = len(test), int(r["freq"])
        rc, fc, warn, model, err = run_cli(a.cli, train, h, period, a.flags.split(), work)
        row = {"name": r["name"], "n": len(train), "model": model, "r_model": r["r_model"], "rc": rc,
               "warn": warn, "err": err}
        ok = rc == 0 and len(fc) == h and all(math.isfinite(v) for v in fc)
        row["mase"] = mase(train, test, fc, period) if ok else None
        row["smape"] = smape(test, fc) if ok else None
        row["r_mase"] = mase(train, test, peer, period)
        row["r_smape"] = smape(test, peer)
        for peer_name in ("ets", "theta"):
            path = os.path.join(a.data, tag + "." + peer_name)
            other = values(path) if os.path.exists(path) else None
            row[peer_name + "_mase"] = mase(train, test, other, period) if other else None
            row[peer_name + "_smape"] = smape(test, other) if other else None
        naive = [train[-1]] * h
        row["naive_smape"] = smape(test, naive)
        result.setdefault(r["category"], []).append(row)
    shutil.rmtree(work)
    elapsed = time.time() - started

    def med(xs):
        xs = [x for x in xs if x is not None and math.isfinite(x)]
        return f"{statistics.median(xs):.3f}" if xs else "-"

    def mean(xs):
        xs = [x for x in xs if x is not None and math.isfinite(x)]
        return f"{statistics.mean(xs):.2f}" if xs else "-"

    print("| category | series | refused | exploded | warned | median MASE auto / R / ets / theta | "
          "mean sMAPE auto / R / ets / theta / naive |")
    print("|---|---|---|---|---|---|---|")
    for cat in ("yearly", "quarterly", "monthly"):
        t = result.get(cat, [])
        refused = sum(1 for x in t if x["rc"] != 0)
        exploded = sum(1 for x in t if x["rc"] == 0 and (x["mase"] is None or x["mase"] > 50))
        warned = sum(1 for x in t if x["warn"])
        print(f"| {cat} | {len(t)} | {refused} | {exploded} | {warned} | "
              + " / ".join(med(x[k] for x in t) for k in ("mase", "r_mase", "ets_mase", "theta_mase")) + " | "
              + " / ".join(mean(x[k] for x in t) for k in ("smape", "r_smape", "ets_smape", "theta_smape",
                                                           "naive_smape")) + " |")
    print(f"time: {elapsed:.1f} s")
    for cat, t in result.items():
        for x in t:
            if a.rows:
                m = "fault" if x["mase"] is None else f"{x['mase']:.3f}"
                print(f"{cat} {x['name']} n={x['n']} {x['model']} MASE {m} | R ({x['r_model']}) {x['r_mase']:.3f}")
            if x["rc"] != 0 or x["warn"]:
                print(f"note {cat} {x['name']} n={x['n']}: exit {x['rc']} {' '.join(x['warn'])} {x['err'][-200:]}")

if __name__ == "__main__":
    main()
