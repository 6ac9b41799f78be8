#!/usr/bin/env python3
"""Newton-Raphson scan: the float fit's files with the determinants' rescue (the build
under test) against the plain arithmetic (a build made with -DVELTRANA_NEWTON_PLAIN),
on generated MA-heavy fits with a small noise level, where the determinants of the MA
start go subnormal.

    scripts/newton-scan/run.py NEW_CLI PLAIN_CLI [COUNT]

Every fit runs in its own folder with both programs; the files each leaves (par.tmp,
arma.tmp, fitinfo.tmp, data0.tmp, ...) and its stdout, stderr and exit status are
compared byte for byte. A fit that the plain arithmetic completes must give identical
files; one it refuses may differ (the rescue is what lets it complete).
"""
import os
import random
import subprocess
import sys
import tempfile


def series(rng, n, p, q, sigma):
    phi = [rng.uniform(-0.5, 0.5) / max(1, p) for _ in range(p)]
    theta = [rng.uniform(-0.8, 0.8) / max(1, q) ** 0.5 for _ in range(q)]
    e = [rng.gauss(0, sigma) for _ in range(n + 200)]
    x = [0.0] * (n + 200)
    for t in range(n + 200):
        v = e[t]
        for i, a in enumerate(phi, 1):
            if t - i >= 0:
                v += a * x[t - i]
        for j, b in enumerate(theta, 1):
            if t - j >= 0:
                v += b * e[t - j]
        x[t] = v
    level = rng.choice([1.0, 10.0, 100.0])
    return [level + v for v in x[200:]]


def run(cli, folder, data, orders):
    r = subprocess.run([cli, "run", data, "--arima", orders], cwd=folder, capture_output=True, timeout=600)
    files = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name != "s.txt":
            with open(path, "rb") as f:
                files[name] = f.read()
    return r.returncode, r.stdout, r.stderr, files


def main():
    new, plain = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    rng = random.Random(29)
    same = differ_completed = differ_refused = 0
    for k in range(count):
        p, q = rng.randint(0, 3), rng.randint(3, 12)
        sigma = 10 ** rng.uniform(-4, 0)
        values = series(rng, 300, p, q, sigma)
        orders = f"0,{p},{q}"
        # The same folder for both, so the data file's full name is the same.
        with tempfile.TemporaryDirectory() as folder:
            results = []
            for cli in (new, plain):
                for name in os.listdir(folder):
                    os.remove(os.path.join(folder, name))
                with open(os.path.join(folder, "s.txt"), "w") as f:
                    f.write("\n".join(f"{v:.9g}" for v in values) + "\n")
                results.append(run(cli, folder, "s.txt", orders))
            ra, rb = results
        if ra == rb:
            same += 1
        elif rb[0] == 0:
            differ_completed += 1
            print(f"fit {k} ({orders}, sigma {sigma:.3g}): files differ where the plain arithmetic completes")
        else:
            differ_refused += 1
    print(f"{count} fits: {same} identical, {differ_completed} different though the plain arithmetic "
          f"completes, {differ_refused} different where it refuses")
    return 1 if differ_completed else 0


if __name__ == "__main__":
    sys.exit(main())
