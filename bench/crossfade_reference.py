#!/usr/bin/python3
"""The float64 reference of bench/crossfade_bench: the same crossfades
computed with numpy from the fade formulas and the fade curve file, timed.

    crossfade_reference.py FOLDER RUNS [BUFFER]

FOLDER holds what the bench wrote: out.raw and in.raw, the stored 16-bit
stereo frames that the fading-out and the fading-in object play across the
crossfade (one frame per frame of the crossfade), and cases.txt, one line a
case: "name length shape cosine curve", where length is the crossfade in
frames, shape the lin/log value of both sides, cosine 0 or 1 and curve the
path of a fade curve file or "-". For each case this writes FOLDER/name.f64
(float64 stereo, interleaved) and prints "name min_ms median_ms" over RUNS
runs of the whole computation from the stored frames in memory to the mixed
output (with the curve case's envelope built from the curve file's points).
With BUFFER (the mix's buffer in frames), a curve case also writes
FOLDER/name.q14.f64: the same crossfade with the gains as the mix's volume
curves step them (whole Q14 steps at points and buffer edges), untimed, to
tell that rounding from a wrong curve.
"""
import sys
import time

import numpy as np

# The constant of the cosine fades.
FADE_PI = 3.1415925


def quadratic(t, s):
    """Fade-in and fade-out gains of the lin/log curve at fraction t."""
    return (1 + s) * t - s * t * t, 1 - (1 - s) * t - s * t * t


def cosine(t, s):
    fade_in = s * (1 - np.cos(FADE_PI * t)) / 2 + (1 - s) * t
    fade_out = s * (1 + np.cos(FADE_PI * t)) / 2 + (1 - s) * (1 - t)
    return fade_in, fade_out


def read_curve(path):
    """(linlog, curve points) of a fade curve file, as a curve lane holds
    them: positions and values in units of 1/32768, from (0, 0) on."""
    kind, linlog, last_x = 0, 100, 0.0
    pos, val = [0], [0.0]
    with open(path) as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line[0] in ";#":
                continue
            if "type=" in line:
                kind = int(line.split("type=", 1)[1].split()[0])
                continue
            if "name=" in line:
                continue
            if "linlog=" in line:
                linlog = max(-100, min(100, int(line.split("linlog=", 1)[1].split()[0])))
                continue
            if "=" in line or kind != 0:
                continue
            numbers = line.split()
            if len(numbers) < 2:
                continue
            # Single-precision numbers, as "%g" reads them.
            x, y = np.float32(numbers[0]), np.float32(numbers[1])
            if 0 <= x <= 1 and 0 <= y <= 1 and x > last_x:
                pos.append(int(x * np.float32(32768)))
                val.append(float(y * np.float32(32768)))
                last_x = x
    if last_x < 1:
        pos.append(32768)
        val.append(32768.0)
    return linlog, np.array(pos), np.array(val)


def shape_points(x, y, shape):
    """A curve's points under the object's lin/log shape (within +-100)."""
    h = min(1.0, max(-1.0, shape / 100.0))
    return np.clip(x + h * (y - x), 0.0, 1.0)


def envelope(curve, d):
    """The fade envelope over d frames built from a curve lane: (positions,
    values -32768..32768)."""
    linlog, pos, val = curve
    x = (pos.astype(np.float32) / np.float32(32768)).astype(np.float64)
    o = np.trunc(x * d).astype(np.int64)
    w = shape_points(x, val / 32768.0, linlog)
    # Points closer than 50 frames to the last one taken are left out.
    keep_o, keep_v, last = [0], [-32768.0], 0
    for oi, wi in zip(o, w):
        if oi >= last + 50:
            keep_o.append(oi)
            keep_v.append(float(np.float32((wi - 0.5) * 65536)))
            last = oi
    if last < d:
        keep_o.append(d)
        keep_v.append(32768.0)
    return np.array(keep_o, dtype=np.float64), np.array(keep_v)


def envelope_gain(env, at):
    v = np.interp(at, env[0], env[1])
    return (np.clip(v, -32768.0, 32767.0) + 32768.0) / 65536.0


def q14_walk(env, length, block, fade_out):
    """The gains of the mix's envelope walk, as its volume curves take
    them: values truncated to whole steps, at each block's edges too, made
    Q14 gains (1/16384), held or ramped in single precision."""
    pos = env[0].astype(np.int64)
    val = np.clip(np.trunc(env[1]), -32768, 32767).astype(np.int64)
    if fade_out:
        # Walked from the last point, positions counted back from the end.
        points = [(length - p, v) for p, v in zip(pos[::-1], val[::-1])] + [(length, 32767)]
        first = 32767
    else:
        points = list(zip(pos, val)) + [(length, 32767)]
        first = -32768
    gains = np.ones(length, dtype=np.float64)
    k = 65535.0 / (16384.0 * 65536.0)

    def value_at(s0, s1, v0, v1, p):
        if s1 == s0 or v0 == v1:
            return v0
        return int(v0 + (v1 - v0) * ((p - s0) / (s1 - s0)))

    for b0 in range(0, length, block):
        b1 = min(length, b0 + block)
        s0, v0 = 0, first
        for end, to in points:
            if s0 < b1 and end > b0 and end > s0:
                p0, p1, g_from, g_to = s0, end, v0, to
                if s0 < b0:
                    p0, g_from = b0, value_at(s0, end, v0, to, b0)
                if end > b1:
                    p1, g_to = b1, value_at(s0, end, v0, to, b1)
                q0, q1 = (g_from + 32768) // 4, (g_to + 32768) // 4
                n = p1 - p0
                if q0 == q1:
                    level = 65535 * q0 // 16384
                    g = 1.0 if level == 65535 else float(np.float32(level) * np.float32(1.0 / 65535.0))
                    gains[p0:p1] = g
                else:
                    i = np.arange(n, dtype=np.float64)
                    gains[p0:p1] = (q0 * k + (q1 * k - q0 * k) * i / n).astype(np.float32)
            s0 = max(s0, end) if fade_out else end
            v0 = to
    return gains


def q14_crossfade(out_frames, in_frames, length, block, curve):
    """The curve case as the mix's Q14 envelope walk gives it."""
    a = out_frames.astype(np.float64) / 32768.0
    b = in_frames.astype(np.float64) / 32768.0
    env = envelope(curve, length)
    return a * q14_walk(env, length, block, True)[:, None] + b * q14_walk(env, length, block, False)[:, None]


def crossfade(out_frames, in_frames, length, shape, use_cosine, curve):
    """The crossfade's output: the earlier object's frames under its
    fade-out plus the later one's under its fade-in."""
    a = out_frames.astype(np.float64) / 32768.0
    b = in_frames.astype(np.float64) / 32768.0
    n = a.shape[0]
    p = np.arange(n, dtype=np.float64)
    if curve is not None:
        env = envelope(curve, length)
        g_in = envelope_gain(env, p)
        # The fade-out's envelope counts back from the fade's end.
        g_out = envelope_gain(env, length - p)
    else:
        t = p / length
        s = shape / 100.0
        if s == 0:
            g_in, g_out = t, 1 - t
        elif use_cosine:
            g_in, g_out = cosine(t, s)
        else:
            g_in, g_out = quadratic(t, s)
        g_in, g_out = np.clip(g_in, 0, 1), np.clip(g_out, 0, 1)
    return a * g_out[:, None] + b * g_in[:, None]


def main():
    folder, runs = sys.argv[1], max(1, int(sys.argv[2]))
    block = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    out_frames = np.fromfile(folder + "/out.raw", dtype="<i2").reshape(-1, 2)
    in_frames = np.fromfile(folder + "/in.raw", dtype="<i2").reshape(-1, 2)
    with open(folder + "/cases.txt") as f:
        cases = [line.split() for line in f if line.strip()]
    for name, length, shape, use_cosine, curve_path in cases:
        length, shape, use_cosine = int(length), int(shape), use_cosine == "1"
        # The file is read once, as the program reads it into the curve
        # lanes before it plays; the envelope is built in each run.
        curve = read_curve(curve_path) if curve_path != "-" else None
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            mixed = crossfade(out_frames, in_frames, length, shape, use_cosine, curve)
            times.append((time.perf_counter() - start) * 1e3)
        mixed.astype("<f8").tofile(folder + "/" + name + ".f64")
        if curve is not None and block > 0:
            q14 = q14_crossfade(out_frames, in_frames, length, block, curve)
            q14.astype("<f8").tofile(folder + "/" + name + ".q14.f64")
        times.sort()
        print(name, "%.4f" % times[0], "%.4f" % times[len(times) // 2], flush=True)


if __name__ == "__main__":
    main()
