#!/usr/bin/env python3
"""Study of --transform auto: each closing model (the automatic ARIMA, smoothing, Theta)
with and without it, on the panel scripts/arima-study/export.R writes, every series
forecast from its end over the held-out horizon. Reports per category the median MASE and
the mean sMAPE of both, the series the transform refused (a value not positive: those keep
the untransformed forecast in the "with" figures) and the median Guerrero lambda.
For measurement only; not part of the tests.

  python3 run.py CLI DATADIR [--models arima,ets,theta] [--rows]
"""
import argparse, csv, math, os, shutil, statistics, subprocess, tempfile
from concurrent.futures import ThreadPoolExecutor

MODELS = {"arima": ["--arima", "auto"], "ets": ["--ets", "auto"], "theta": ["--theta"]}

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

def run_cli(cli, train, h, period, model, transform, extra):
    work = tempfile.mkdtemp()
    try:
        data = os.path.join(work, "series.txt")
        with open(data, "w") as f:
            f.write("".join(repr(v) + "\n" for v in train))
        args = [cli, "run", data] + MODELS[model] + (["--season", str(period)] if period > 1 else [])
        if transform:
            args += ["--transform", "auto", "--report"] + extra
        args += ["--forecast", f"end,{h}"]
        r = subprocess.run(args, cwd=work, capture_output=True, text=True)
        lines = r.stdout.splitlines()
        lam = None
        for l in lines:
            if l.startswith("lambda: "):
                lam = float(l.split(": ")[1])
            if l.startswith("transform: auto "):
                lam = float(l.split()[2])
        fc = []
        for l in lines:
            if l and ":" not in l and "=" not in l:
                try:
                    fc.append(float(l))
                except ValueError:
                    pass
        return r.returncode, fc[-h:], lam, r.stderr.strip()
    finally:
        shutil.rmtree(work)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("data")
    ap.add_argument("--models", default="arima,ets,theta")
    ap.add_argument("--rows", action="store_true")
    ap.add_argument("--extra", default="", help="more options of the transformed runs, e.g. --bias-adjust")
    a = ap.parse_args()
    rows = list(csv.DictReader(open(os.path.join(a.data, "panel.csv"))))
    jobs = []
    for r in rows:
        tag = f"{r['category']}-{r['name']}"
        train = values(os.path.join(a.data, tag + ".train"))
        test = values(os.path.join(a.data, tag + ".test"))
        for model in a.models.split(","):
            for transform in (False, True):
                jobs.append((r, train, test, model, transform))
    with ThreadPoolExecutor(max_workers=4) as pool:
        outs = list(pool.map(lambda j: run_cli(a.cli, j[1], len(j[2]), int(j[0]["freq"]), j[3], j[4], a.extra.split()), jobs))
    result = {}
    for (r, train, test, model, transform), (rc, fc, lam, err) in zip(jobs, outs):
        key = (r["category"], model, r["name"])
        ok = rc == 0 and len(fc) == len(test) and all(math.isfinite(v) for v in fc)
        e = result.setdefault(key, {"train": train, "test": test, "period": int(r["freq"])})
        e["with" if transform else "without"] = (ok, fc, lam, err)
    print("| category | model | series | refused by the transform | median lambda | median MASE without / with | "
          "mean sMAPE without / with |")
    print("|---|---|---|---|---|---|---|")
    for cat in ("yearly", "quarterly", "monthly"):
        for model in a.models.split(","):
            es = [e for (c, m, _), e in result.items() if c == cat and m == model]
            ms = {"without": [], "with": []}
            ss = {"without": [], "with": []}
            refused, lams = 0, []
            for e in es:
                base = e["without"]
                if not base[0]:
                    continue
                got = e["with"]
                if not got[0]:
                    refused += 1
                    got = base
                elif got[2] is not None:
                    lams.append(got[2])
                for k, g in (("without", base), ("with", got)):
                    ms[k].append(mase(e["train"], e["test"], g[1], e["period"]))
                    ss[k].append(smape(e["test"], g[1]))
            med = lambda xs: statistics.median([x for x in xs if math.isfinite(x)])
            mean = lambda xs: statistics.mean([x for x in xs if math.isfinite(x)])
            print(f"| {cat} | {model} | {len(es)} | {refused} | {med(lams) if lams else float('nan'):.2f} | "
                  f"{med(ms['without']):.3f} / {med(ms['with']):.3f} | {mean(ss['without']):.2f} / {mean(ss['with']):.2f} |")
    if a.rows:
        for (cat, model, name), e in sorted(result.items()):
            print(cat, model, name, e["without"][0], e["with"][0], e["with"][2], e["with"][3][-120:])

if __name__ == "__main__":
    main()
