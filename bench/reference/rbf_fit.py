"""The reference fit of FitBench: scipy's RBFInterpolator (kernel r, affine part) on the benchmark's points.

Usage: python3 rbf_fit.py <points file> <fits>
The file holds one row of six doubles per control point: x, y, z, then the target's x, y, z.
Prints the seconds of each fit on a line of its own, then "residual <r>" (the largest difference between the
last fit at the control points and their targets) and "blas <file>" (the BLAS library the process loaded).
"""
import sys
import time

import numpy as np
from scipy.interpolate import RBFInterpolator


def loaded_blas():
    with open("/proc/self/maps") as maps:
        for line in maps:
            if "libblas" in line or "libopenblas" in line:
                return line.split()[-1]
    return "none"


def main():
    data = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 6)
    control = np.ascontiguousarray(data[:, :3])
    targets = np.ascontiguousarray(data[:, 3:])
    fit = None
    for _ in range(int(sys.argv[2])):
        start = time.perf_counter()
        fit = RBFInterpolator(control, targets, kernel="linear", degree=1)
        print(time.perf_counter() - start, flush=True)
    print("residual", np.abs(fit(control) - targets).max())
    print("blas", loaded_blas())


main()
