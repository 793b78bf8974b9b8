#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Works out the winding sheet afresh from each design record of the batch's
JSON lines (standard input) and compares it with the sheet the program wrote,
to 1e-9 relative. Usage: sheet_reference.py [HZ]. Written apart from the
program's code, from the formulas alone, so that a slip in either shows."""

import json
import math
import struct
import sys
from decimal import Decimal

R40 = [1.00, 1.06, 1.12, 1.18, 1.25, 1.32, 1.40, 1.50, 1.60, 1.70, 1.80, 1.90, 2.00, 2.12,
       2.24, 2.36, 2.50, 2.65, 2.80, 3.00, 3.15, 3.35, 3.55, 3.75, 4.00, 4.25, 4.50, 4.75,
       5.00, 5.30, 5.60, 6.00, 6.30, 6.70, 7.10, 7.50, 8.00, 8.50, 9.00, 9.50]
WIRES = sorted({float(Decimal(str(r)) * Decimal(m)) for r in R40 for m in ("0.01", "0.1", "1")})
WIRES = [w for w in WIRES if 0.05 <= w <= 5.0]
SWG = [8.230, 7.620, 7.010, 6.401, 5.893, 5.385, 4.877, 4.470, 4.064, 3.658, 3.251, 2.946,
       2.642, 2.337, 2.032, 1.829, 1.626, 1.422, 1.219, 1.016, 0.914, 0.813, 0.711, 0.610,
       0.559, 0.508, 0.457, 0.417, 0.376, 0.345, 0.315, 0.295, 0.274, 0.254, 0.234, 0.213,
       0.193, 0.173, 0.152, 0.132, 0.122, 0.112, 0.102, 0.091, 0.081]
FUSES = [0.032, 0.04, 0.05, 0.063, 0.08, 0.1, 0.125, 0.16, 0.2, 0.25, 0.315, 0.4, 0.5, 0.63,
         0.8, 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8, 10, 12.5, 16, 20, 25, 31.5, 40, 50,
         63, 80, 100]
STEEL_T = [0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5]
STEEL_W = [0.86, 1.16, 1.47, 1.82, 2.20, 2.60, 3.06, 3.57, 4.14, 4.79, 5.52]


def single(value):
    return struct.unpack("f", struct.pack("f", float(value)))[0]


def winding(shown, section, turns, width):
    required = max(shown, math.sqrt(4 * section / math.pi))
    strands = 1
    while 0.99 * required / math.sqrt(strands) > 5.0:
        strands += 1
    strand = required / math.sqrt(strands)
    wire = next(w for w in WIRES if w >= 0.99 * strand)
    overall = wire + (0.062 * wire ** 0.56 if wire <= 1 else 0.062 + 0.0115 * (wire - 1))
    awg = [g for g in range(41) if 0.127 * 92 ** ((36 - g) / 39) >= 0.99 * strand]
    swg = [g for g in range(45) if SWG[g] >= 0.99 * strand]
    per_layer = max(1, math.floor(width / (strands * overall)))
    layers = math.ceil(turns / per_layer)
    return dict(turns=turns, requiredDiameter=required, wireDiameter=wire, strands=strands,
                overallDiameter=overall, awg=max(awg) if awg else None,
                swg=max(swg) if swg else None, turnsPerLayer=per_layer, layers=layers,
                build=layers * overall)


def steel(induction):
    if induction < 0.5:
        return 0.86 * (induction / 0.5) ** 2
    if induction > 1.5:
        return 5.52 + 7.3 * (induction - 1.5)
    i = 0
    while i + 1 < 10 and induction > STEEL_T[i + 1]:
        i += 1
    return STEEL_W[i] + (STEEL_W[i + 1] - STEEL_W[i]) * (induction - STEEL_T[i]) / (
        STEEL_T[i + 1] - STEEL_T[i])


def sheet(d, hz):
    a, section = d["coreWidth"], d["coreSection"]
    b, c, h = 100 * section / a, a / 2, 1.5 * a
    vp, vs, load, np_ = (d["primaryVoltage"], d["secondaryVoltage"], d["secondaryCurrent"],
                         d["primaryTurns"])
    iron = 6 * a * a * b * 0.95 * 7.65e-6
    induction = vp / (4.44 * hz * 0.95 * section * 1e-4 * np_)
    ns = max(1, math.floor(d["secondaryTurns"] + 0.5))
    p = winding(d["primaryWireDiameter"], d["primaryWireSection"], np_, h - 3)
    s = winding(d["secondaryWireDiameter"], d["secondaryWireSection"], ns, h - 3)
    build = 1 + p["build"] + 0.5 + s["build"] + 0.3

    def area(w):
        return math.pi / 4 * w["wireDiameter"] ** 2

    fill = 100 * (np_ * p["strands"] * area(p) + ns * s["strands"] * area(s)) / (c * h)
    for w, radius in ((p, 1 + p["build"] / 2), (s, 1 + p["build"] + 0.5 + s["build"] / 2)):
        w["meanTurn"] = 2 * (a + b) + 8 * radius
        w["length"] = w["turns"] * w["meanTurn"] / 1000
        w["resistance20"] = 0.017241 * w["length"] / (w["strands"] * area(w))
        w["resistanceHot"] = w["resistance20"] * (1 + 0.00393 * (75 - 20))
        w["copperMass"] = 8.89 * w["length"] * w["strands"] * area(w)
    ratio = ns / np_
    series = s["resistanceHot"] + p["resistanceHot"] * ratio * ratio
    copper = load * load * series
    iron_loss = iron * steel(induction) * ((60 / 50) ** 1.3 if hz == 60 else 1)
    v0 = vp * ratio
    v1 = v0 - load * series
    outline = 2 * (3 * a * 2.5 * a + 3 * a * b + 2.5 * a * b) / 100
    return dict(
        frequency=hz, stackHeight=b, windowWidth=c, windowHeight=h, laminationWidth=3 * a,
        laminationHeight=2.5 * a, ironMass=iron, fluxDensity=induction, primary=p, secondary=s,
        windowUse=100 * build / c, copperFill=fill, copperLoss=copper, ironLoss=iron_loss,
        noLoadVoltage=v0, fullLoadVoltage=v1,
        regulation=(v0 - v1) / v1 * 100 if v1 > 0 else None,
        compensatedSecondaryTurns=math.ceil(ns * vs / v1) if v1 > 0 else None,
        efficiency=100 * v1 * load / (v1 * load + copper + iron_loss) if v1 > 0 else None,
        temperatureRise=450 * ((copper + iron_loss) / outline) ** 0.826,
        primaryFuse=next((f for f in FUSES if f >= 1.5 * d["primaryCurrent"]), None),
        secondaryFuse=next((f for f in FUSES if f >= 1.25 * load), None))


def warnings(d, s, has_gap):
    """The warning keys in their order; the table gap as the batch reports it."""
    v1 = s["fullLoadVoltage"]
    use = s["windowUse"]
    checks = [
        ("lowOutput", v1 <= 0 or v1 < 0.95 * d["secondaryVoltage"]),
        ("windowTight", 90 < use <= 100),
        ("windowOverfull", use > 100),
        ("saturation", s["fluxDensity"] > 1.5),
        ("hot", s["temperatureRise"] > 60),
        ("tableGap", has_gap),
        ("wireTable", d["primaryWireDiameter"] < 0.99 * math.sqrt(
            4 * d["primaryWireSection"] / math.pi)),
        ("thickWire", max(s["primary"]["wireDiameter"], s["secondary"]["wireDiameter"]) > 2.5),
        ("dangerousVoltage", d["primaryVoltage"] > 50 or d["secondaryVoltage"] > 50),
    ]
    return [key for key, holds in checks if holds]


def compare(expected, actual, path):
    if isinstance(expected, dict):
        if set(expected) != set(actual) - {"warnings"}:
            raise AssertionError(f"{path}: keys {sorted(actual)}")
        for key, value in expected.items():
            compare(value, actual[key], f"{path}.{key}")
    elif expected is None or actual is None:
        if expected is not None or actual is not None:
            raise AssertionError(f"{path}: expected {expected}, got {actual}")
    elif abs(expected - actual) > 1e-9 * max(abs(expected), abs(actual)) + 1e-12:
        raise AssertionError(f"{path}: expected {expected!r}, got {actual!r}")


def main():
    hz = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    checked = 0
    for number, line in enumerate(sys.stdin, 1):
        result = json.loads(line)
        if result["sheet"] is None:
            continue
        design = {key: single(value) for key, value in result["design"].items()}
        try:
            expected = sheet(design, hz)
            compare(expected, result["sheet"], "sheet")
            keys = warnings(design, expected, "tableGaps" in result)
            if keys != result["sheet"]["warnings"]:
                raise AssertionError(f"warnings {result['sheet']['warnings']}, expected {keys}")
        except AssertionError as failure:
            sys.exit(f"line {number} {result['input']}: {failure}")
        checked += 1
    print(f"{checked} sheets agree")


if __name__ == "__main__":
    main()
