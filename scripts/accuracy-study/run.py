#!/usr/bin/env python3
"""Accuracy study of the automatic order choice: hold out the last values of each series,
forecast them from the end with veltrana-cli, and compare MASE with the peer tool's
forecasts exported by export.R. For measurement only; not part of the tests.

  python3 run.py CLI DATADIR [--panel nonseasonal|seasonal] [--fit-flags "--precise --all-values"]
"""
import argparse, csv, math, os, shutil, statistics, subprocess, tempfile

def values(path):
    with open(path) as f:
        return [float(x) for x in f.read().split()]

def mase(train, test, forecast, period):
    m = period if period > 1 and len(train) > period else 1
    scale = sum(abs(train[t] - train[t - m]) for t in range(m, len(train))) / (len(train) - m)
    return sum(abs(a - b) for a, b in zip(test, forecast)) / len(test) / scale

def run_cli(cli, train, h, arima, extra, workdir):
    for name in os.listdir(workdir):
        os.remove(os.path.join(workdir, name))
    data = os.path.join(workdir, "series.txt")
    # One more value after the training part: highlighting it forecasts from the end and
    # the fit still takes only the first len(train) values.
    with open(data, "w") as f:
        for v in train + [train[-1]]:
            f.write(repr(v) + "\n")
    n = len(train)
    # Rebuild every one-step prediction (LAST = n): with the default of one, all past
    # residuals are 0 and the MA terms take no part in the forecast.
    args = [cli, "run", data] + arima(n) + extra + ["--forecast", f"{n + 1},{h},{n}"]
    r = subprocess.run(args, cwd=workdir, capture_output=True, text=True)
    if r.returncode != 0:
        return None, r.stderr.strip().splitlines()[-1] if r.stderr.strip() else f"exit {r.returncode}", ""
    lines = r.stdout.strip().splitlines()
    chosen = next((l.split(": ")[1] for l in lines if l.startswith("orders: ")), "")
    season = next((l.split(": ")[1] for l in lines if l.startswith("season: ")), "")
    if season:
        chosen += " (" + season + ")"
    numbers = [float(l) for l in lines if l and (l[0].isdigit() or l[0] == "-")]
    warn = " ".join(l for l in r.stderr.splitlines() if l.startswith("warning"))
    return numbers[-h:], warn, chosen

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("data")
    ap.add_argument("--panel", default="nonseasonal")
    ap.add_argument("--fit-flags", default="")
    ap.add_argument("--auto-flags", default="")
    a = ap.parse_args()
    extra = a.fit_flags.split()
    rows = [r for r in csv.DictReader(open(os.path.join(a.data, "panel.csv"))) if r["panel"] == a.panel]
    work = tempfile.mkdtemp()
    table = []
    for r in rows:
        tag = f"{r['panel']}-{r['name']}"
        train = values(os.path.join(a.data, tag + ".train"))
        test = values(os.path.join(a.data, tag + ".test"))
        peer = values(os.path.join(a.data, tag + ".r"))
        h, period = len(test), int(r["freq"])
        out = {"name": r["name"], "n": len(train), "h": h, "r_model": r["r_model"]}
        for label, arima, flags in [
            ("auto", lambda n: ["--arima", f"auto,{n}"] + (["--season", str(period)] if a.panel == "seasonal" else []),
             extra + a.auto_flags.split()),
            ("variant1", lambda n: ["--arima", f"1,7,1,{n}"], extra),
        ]:
            fc, note, chosen = run_cli(a.cli, train, h, arima, flags, work)
            out[label] = mase(train, test, fc, period) if fc and len(fc) == h else None
            out[label + "_note"] = note
            if label == "auto":
                out["auto_model"] = chosen
        out["r"] = mase(train, test, peer, period)
        table.append(out)
    shutil.rmtree(work)

    def fmt(x):
        return "fault" if x is None else f"{x:.3f}"
    print("| series | n | h | Auto (d,p,q) | MASE Auto | MASE Variant 1 | R auto.arima (p d q) | MASE R |")
    print("|---|---|---|---|---|---|---|---|")
    for t in table:
        print(f"| {t['name']} | {t['n']} | {t['h']} | {t['auto_model']} | {fmt(t['auto'])} | {fmt(t['variant1'])} | "
              f"{t['r_model']} | {fmt(t['r'])} |")
    for key in ("auto", "variant1", "r"):
        got = [t[key] for t in table if t[key] is not None]
        print(f"median {key}: {statistics.median(got):.3f} over {len(got)} series" if got else f"median {key}: -")
    for t in table:
        for key in ("auto_note", "variant1_note"):
            if t[key]:
                print(f"note {t['name']} {key[:-5]}: {t[key]}")

if __name__ == "__main__":
    main()
