#!/usr/bin/env python3
# Writes trend-arma-200.txt: 200 values of 500 exp(0.005 t) plus an ARMA(1, 1) part
# n_t = 0.6 n_(t-1) + a_t - 0.3 a_(t-1), a_t normal with standard deviation 5
# (after 100 values of burn-in), and mean500-200.txt: 500 plus the same kind of ARMA
# part from another seed. Deterministic: Python's random with fixed seeds.
import math
import random


def arma(seed, count):
    rng = random.Random(seed)
    n_prev, a_prev, out = 0.0, 0.0, []
    for i in range(count + 100):
        a = rng.gauss(0.0, 5.0)
        n = 0.6 * n_prev + a - 0.3 * a_prev
        n_prev, a_prev = n, a
        if i >= 100:
            out.append(n)
    return out


def write(name, values):
    with open(name, "w") as f:
        for v in values:
            f.write("%.4f\n" % v)


noise = arma(5, 200)
write("trend-arma-200.txt", [500 * math.exp(0.005 * t) + noise[t - 1] for t in range(1, 201)])
write("mean500-200.txt", [500 + v for v in arma(11, 200)])
