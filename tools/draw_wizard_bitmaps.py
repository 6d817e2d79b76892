#!/usr/bin/env python3
"""Draws the stitching wizard's pictures: the page illustrations (app/wizard_bitmaps), the learn
page's button icons (app/learn_bitmaps) and the quick-tip light bulb (app/button_bitmaps). Each
picture is a few vector shapes in its own pixel grid, drawn three times larger by ImageMagick and
reduced to its size.

    tools/draw_wizard_bitmaps.py app
"""
import math
import os
import subprocess
import sys

K = 3  # drawing scale


def c(*p):
    return " ".join(f"{x * K:.1f},{y * K:.1f}" for x, y in zip(p[0::2], p[1::2]))


def style(fill="none", stroke="none", width=1.5):
    return ["-fill", fill, "-stroke", stroke, "-strokewidth", str(width * K)]


def rect(x0, y0, x1, y1, fill="white", stroke="#303030", width=1.5):
    return style(fill, stroke, width) + ["-draw", f"rectangle {c(x0, y0, x1, y1)}"]


def rrect(x0, y0, x1, y1, r, fill, stroke="#303030", width=1.5):
    return style(fill, stroke, width) + ["-draw", f"roundrectangle {c(x0, y0, x1, y1)} {r * K},{r * K}"]


def circle(cx, cy, r, fill="none", stroke="#303030", width=1.5):
    return style(fill, stroke, width) + ["-draw", f"circle {c(cx, cy, cx + r, cy)}"]


def ellipse(cx, cy, rx, ry, fill="none", stroke="#303030", width=1.5, a0=0, a1=360):
    return style(fill, stroke, width) + ["-draw", f"ellipse {c(cx, cy, rx, ry)} {a0},{a1}"]


def line(*p, stroke="#303030", width=2):
    return style("none", stroke, width) + ["-draw", f"polyline {c(*p)}"]


def poly(*p, fill="#303030", stroke="none", width=1):
    return style(fill, stroke, width) + ["-draw", f"polygon {c(*p)}"]


def photo(x0, y0, x1, y1, sky="#bfe0ff", hill="#3a9a3a"):
    # A small landscape photograph: sky, a hill line and a sun.
    w, h = x1 - x0, y1 - y0
    return rect(x0, y0, x1, y1, sky, "#303030", 1) + \
        poly(x0 + 1, y1 - 1, x0 + w * 0.3, y0 + h * 0.45, x0 + w * 0.55, y0 + h * 0.7, x0 + w * 0.8, y0 + h * 0.5,
             x1 - 1, y0 + h * 0.65, x1 - 1, y1 - 1, fill=hill) + \
        circle(x1 - w * 0.2, y0 + h * 0.25, min(w, h) * 0.1, "#f0c020", "none")


def strip(x0, y0, x1, y1, frames, sky="#bfe0ff"):
    # A row of overlapping photographs.
    w = (x1 - x0) / (frames * 0.8 + 0.2)
    out = []
    for i in range(frames):
        out += photo(x0 + i * w * 0.8, y0 + (i % 2) * 3, x0 + i * w * 0.8 + w, y1 - ((i + 1) % 2) * 3, sky)
    return out


def arrow(x0, y0, x1, y1, colour="#2a8a2a", width=3, head=6):
    dx, dy = x1 - x0, y1 - y0
    n = max(math.hypot(dx, dy), 1)
    ux, uy = dx / n, dy / n
    bx, by = x1 - ux * head, y1 - uy * head
    return line(x0, y0, bx, by, stroke=colour, width=width) + \
        poly(x1, y1, bx - uy * head * 0.7, by + ux * head * 0.7, bx + uy * head * 0.7, by - ux * head * 0.7,
             fill=colour)


def band(x0, y0, x1, y1, bulge, fill="#bfe0ff"):
    # A panorama band whose edges bow by `bulge` pixels, as a projection shows it.
    top = [(x0 + (x1 - x0) * t / 10, y0 + bulge * math.sin(math.pi * t / 10)) for t in range(11)]
    bottom = [(x1 - (x1 - x0) * t / 10, y1 - bulge * math.sin(math.pi * t / 10)) for t in range(11)]
    pts = [v for p in top + bottom for v in p]
    return poly(*pts, fill=fill, stroke="#303030", width=1)


def ring(cx, cy, rx, ry, h):
    # A cylinder of photographs seen from outside: the panorama closed into a ring.
    return ellipse(cx, cy + h, rx, ry, "#3a9a3a", "#303030", 1) + rect(cx - rx, cy, cx + rx, cy + h, "#bfe0ff", "none") + \
        line(cx - rx, cy, cx - rx, cy + h, width=1) + line(cx + rx, cy, cx + rx, cy + h, width=1) + \
        ellipse(cx, cy, rx, ry, "#e8f4ff", "#303030", 1)


def sphere(cx, cy, r):
    return circle(cx, cy, r, "#bfe0ff", "#303030", 1) + ellipse(cx, cy, r, r * 0.35, "none", "#2060c0", 1) + \
        ellipse(cx, cy, r * 0.45, r, "none", "#2060c0", 1) + ellipse(cx, cy + r * 0.45, r * 0.9, r * 0.25, "#3a9a3a", "none", 1)


def camera(x0, y0, x1, y1):
    w, h = x1 - x0, y1 - y0
    return rrect(x0, y0 + h * 0.2, x1, y1, 4, "#505050") + rect(x0 + w * 0.35, y0, x0 + w * 0.65, y0 + h * 0.25, "#505050", "none") + \
        circle(x0 + w / 2, y0 + h * 0.6, h * 0.28, "#a0c0e0", "#202020", 2) + circle(x0 + w * 0.85, y0 + h * 0.35, 2, "#f0c020", "none")


def bulb(cx, cy, r):
    return circle(cx, cy, r, "#fff27a", "#806000", 1) + rect(cx - r * 0.45, cy + r * 0.85, cx + r * 0.45, cy + r * 1.6, "#b0b0b0", "#505050", 0.8) + \
        line(cx - r * 0.3, cy + r * 0.3, cx, cy - r * 0.2, cx + r * 0.3, cy + r * 0.3, stroke="#c08000", width=0.8)


def check(x, y, s, colour="#20a020"):
    return line(x, y, x + s * 0.35, y + s * 0.4, x + s, y - s * 0.5, stroke=colour, width=2.5)


def wand(x0, y0, x1, y1):
    return line(x0, y0, x1, y1, stroke="#604020", width=3) + poly(x1 - 3, y1 - 8, x1 + 2, y1 - 2, x1 + 8, y1 - 3, x1 + 3, y1 + 2,
                                                                   x1 + 4, y1 + 8, x1 - 1, y1 + 4, x1 - 7, y1 + 6, x1 - 3, y1 + 1,
                                                                   fill="#f0c000")


def star_points(cx, cy, r):
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = math.radians(-90 + i * 36)
        pts += [cx + rr * math.cos(a), cy + rr * math.sin(a)]
    return poly(*pts, fill="#f0c000")


PICTURES = {
    # Page illustrations: name, size, shapes.
    "wizard_bitmaps/wiz_camera": (81, 64, camera(8, 10, 72, 56)),
    "wizard_bitmaps/wiz_cylinder": (129, 82, ring(64, 14, 54, 10, 52)),
    "wizard_bitmaps/wiz_cylinder_part": (129, 37, band(6, 4, 123, 33, 4)),
    "wizard_bitmaps/wiz_final": (255, 47, strip(4, 6, 110, 41, 4) + arrow(116, 23, 140, 23) + photo(146, 4, 251, 43)),
    "wizard_bitmaps/wiz_import": (134, 66, rect(4, 30, 40, 60, "#f0d890", "#806020", 1.5) + arrow(28, 34, 50, 14, "#2060c0") +
                                  strip(52, 6, 130, 56, 3)),
    "wizard_bitmaps/wiz_ivr": (129, 82, sphere(64, 41, 36)),
    "wizard_bitmaps/wiz_ivr_part": (129, 62, sphere(64, 31, 27) + rect(4, 2, 36, 60, "white", "none") + rect(93, 2, 125, 60, "white", "none")),
    "wizard_bitmaps/wiz_learn": (88, 102, rect(14, 20, 74, 96, "#2060c0", "#203060", 1.5) + rect(18, 24, 70, 92, "white", "none") +
                                 line(24, 36, 64, 36, width=1.5) + line(24, 48, 64, 48, width=1.5) + line(24, 60, 56, 60, width=1.5) +
                                 bulb(44, 12, 9)),
    "wizard_bitmaps/wiz_method": (101, 80, strip(4, 6, 97, 40, 3) + circle(30, 23, 3, "#e02020", "none") + circle(44, 23, 3, "#e02020", "none") +
                                  wand(20, 74, 50, 50) + check(62, 62, 24)),
    "wizard_bitmaps/wiz_preview": (245, 37, strip(4, 4, 241, 33, 7) + line(4, 18, 241, 18, stroke="#e02020", width=1)),
    "wizard_bitmaps/wiz_qtvr": (125, 82, ring(62, 16, 52, 12, 48) + line(10, 28, 114, 28, stroke="#2060c0", width=1)),
    "wizard_bitmaps/wiz_qtvr_part": (125, 62, band(6, 6, 119, 56, 8, "#d0e8ff")),
    "wizard_bitmaps/wiz_quality": (138, 37, photo(4, 3, 64, 34) + arrow(68, 18, 84, 18) + photo(88, 3, 134, 34, "#8fd0ff", "#2a8a2a") +
                                   star_points(128, 8, 6)),
    "wizard_bitmaps/wiz_save": (96, 131, rect(12, 8, 84, 80, "#404040", "#202020", 1.5) + rect(22, 8, 74, 34, "#e0e0e0", "none") +
                                rect(26, 52, 70, 78, "white", "none") + rect(10, 92, 86, 126, "#f0f0f0", "#303030", 1.5) +
                                photo(20, 98, 76, 122)),
    "wizard_bitmaps/wiz_sphere": (129, 82, sphere(64, 41, 38)),
    "wizard_bitmaps/wiz_sphere_part": (129, 37, band(6, 3, 123, 34, 6, "#d0e8ff")),
    "wizard_bitmaps/wiz_stitch": (95, 93, photo(4, 10, 56, 60) + photo(38, 30, 91, 82) +
                                  circle(46, 40, 4, "none", "#e02020", 2) + circle(50, 52, 4, "none", "#e02020", 2) +
                                  line(46, 40, 50, 52, stroke="#e02020", width=1)),
    # The learn page's button icons.
    "learn_bitmaps/misalign": (36, 26, photo(2, 3, 20, 19) + photo(16, 7, 34, 23)),
    "learn_bitmaps/ghosts": (36, 26, photo(2, 3, 34, 23) + ellipse(15, 12, 4, 6, "#ffffff80", "none", 1) + ellipse(19, 13, 4, 6, "#ffffff80", "none", 1)),
    "learn_bitmaps/abrupt": (36, 26, rect(2, 3, 18, 23, "#90a0b0", "#303030", 1) + rect(18, 3, 34, 23, "#d8e8f8", "#303030", 1)),
    "learn_bitmaps/darklight": (36, 26, circle(18, 13, 10, "#f0c020", "#806000", 1) + ellipse(18, 13, 10, 10, "#303030", "none", 1, 90, 270)),
    "learn_bitmaps/hotspots": (36, 26, photo(2, 3, 34, 23) + rect(9, 8, 20, 17, "none", "#e02020", 1.5) + circle(24, 16, 2, "#e02020", "none")),
    "learn_bitmaps/question": (36, 26, circle(18, 13, 11, "#2060c0", "none") + line(14, 9, 15, 6, 21, 6, 22, 10, 18, 13, 18, 16, stroke="white", width=2.2) +
                               circle(18, 20, 1.4, "white", "none")),
    "learn_bitmaps/tip": (36, 26, bulb(18, 10, 7)),
    "learn_bitmaps/contact": (36, 26, rect(4, 5, 32, 21, "#f8f8f0", "#303030", 1.2) + line(4, 5, 18, 15, 32, 5, width=1.2)),
    # The quick-tip button's light bulb.
    "button_bitmaps/tip_button": (20, 20, bulb(10, 7, 6)),
}


def main(folder):
    for name, (width, height, shapes) in PICTURES.items():
        path = os.path.join(folder, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["convert", "-size", f"{width * K}x{height * K}", "xc:none"] + shapes +
                       ["-resize", f"{width}x{height}!", "-depth", "8", path], check=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "app")
