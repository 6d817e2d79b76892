#!/usr/bin/env python3
"""Draws the program's built-in toolbar pictures: each picture is a few vector shapes on a 32-unit
grid, drawn three times larger by ImageMagick and scaled to 16, 24 and 32 pixels.

    tools/draw_toolbar_bitmaps.py app/toolbar_bitmaps
"""
import os
import subprocess
import sys

K = 3  # drawing scale: the grid is drawn at 96 x 96 and reduced


def c(*p):
    return " ".join(f"{x * K},{y * K}" for x, y in zip(p[0::2], p[1::2]))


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


def arc(cx, cy, r, a0, a1, stroke="#2060c0", width=2.5):
    return ellipse(cx, cy, r, r, "none", stroke, width, a0, a1)


def page(x0=7, y0=3, x1=25, y1=29):
    return poly(x0, y0, x1 - 6, y0, x1, y0 + 6, x1, y1, x0, y1, fill="white", stroke="#303030", width=1.5) + \
        line(x1 - 6, y0, x1 - 6, y0 + 6, x1, y0 + 6, width=1.2)


def picture(x0=4, y0=7, x1=28, y1=25):
    return rect(x0, y0, x1, y1, "#bfe0ff", "#303030") + \
        poly(x0 + 1, y1 - 1, x0 + 8, y1 - 10, x0 + 13, y1 - 5, x0 + 17, y1 - 9, x1 - 1, y1 - 1, fill="#3a9a3a") + \
        circle(x1 - 6, y0 + 5, 2, "#f0c020", "none")


def arrow(x0, y0, x1, y1, colour="#2a8a2a", width=3):
    # A shaft with a head at (x1, y1).
    dx, dy = x1 - x0, y1 - y0
    n = max((dx * dx + dy * dy) ** 0.5, 1)
    ux, uy = dx / n, dy / n
    h = 6
    bx, by = x1 - ux * h, y1 - uy * h
    return line(x0, y0, bx, by, stroke=colour, width=width) + \
        poly(x1, y1, bx - uy * h * 0.7, by + ux * h * 0.7, bx + uy * h * 0.7, by - ux * h * 0.7, fill=colour)


def turn(cw, a0, a1, colour="#2060c0"):
    # A circular arrow about the centre; the head sits at the end angle.
    import math
    end = a1 if cw else a0
    ex, ey = 16 + 10 * math.cos(math.radians(end)), 16 + 10 * math.sin(math.radians(end))
    tx, ty = (-math.sin(math.radians(end)), math.cos(math.radians(end))) if cw else \
        (math.sin(math.radians(end)), -math.cos(math.radians(end)))
    h = 5
    return arc(16, 16, 10, a0, a1, colour) + \
        poly(ex + tx * h, ey + ty * h, ex - ty * h, ey + tx * h, ex + ty * h, ey - tx * h, fill=colour)


def magnifier(extra=()):
    return circle(13, 13, 8, "#e8f4ff", "#303030", 2.5) + line(19, 19, 28, 28, stroke="#703010", width=4) + list(extra)


def plus(cx, cy, s=5, colour="#20a020", width=3):
    return line(cx - s, cy, cx + s, cy, stroke=colour, width=width) + line(cx, cy - s, cx, cy + s, stroke=colour, width=width)


def minus(cx, cy, s=5, colour="#c02020", width=3):
    return line(cx - s, cy, cx + s, cy, stroke=colour, width=width)


def star(cx, cy, r, colour="#f0c000"):
    import math
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = math.radians(-90 + 36 * i)
        pts += [cx + rr * math.cos(a), cy + rr * math.sin(a)]
    return poly(*pts, fill=colour, stroke="#806000", width=0.8)


def check(colour="#20a020"):
    return line(6, 17, 13, 24, 27, 8, stroke=colour, width=4.5)


def cross(colour="#d02020", s=9):
    return line(16 - s, 16 - s, 16 + s, 16 + s, stroke=colour, width=4.5) + line(16 - s, 16 + s, 16 + s, 16 - s, stroke=colour, width=4.5)


def question(cx=16, cy=16, colour="white"):
    return arc(cx, cy - 3, 4.5, 180, 360 + 90, colour, 3) + line(cx, cy + 1.5, cx, cy + 4, stroke=colour, width=3) + \
        circle(cx, cy + 8, 1.2, colour, "none")


def pointer(x=8, y=4, s=1.0):
    return poly(x, y, x, y + 20 * s, x + 5 * s, y + 15 * s, x + 9 * s, y + 23 * s, x + 12 * s, y + 22 * s,
                x + 8 * s, y + 14 * s, x + 14 * s, y + 14 * s, fill="white", stroke="#202020", width=1.5)


def bars():
    return rect(4, 28, 28, 29, "#303030", "none") + rect(6, 18, 10, 28, "#c03030", "none") + \
        rect(12, 8, 16, 28, "#30a030", "none") + rect(18, 13, 22, 28, "#3050c0", "none") + rect(24, 22, 28, 28, "#808080", "none")


def rotated_picture(cw, a0, a1):
    return picture(7, 11, 25, 25) + turn(cw, a0, a1)


ICONS = {
    "approve": check(),
    "blank": [],
    "file_new": page(),
    "file_new_wizard": page() + star(22, 22, 8),
    "file_open": poly(3, 9, 12, 9, 14, 12, 27, 12, 27, 27, 3, 27, fill="#e0b040", stroke="#705010", width=1.5) +
    poly(6, 15, 30, 15, 27, 27, 3, 27, fill="#f0cc60", stroke="#705010", width=1.5),
    "file_save": rrect(4, 4, 28, 28, 2, "#3060b0") + rect(9, 4, 23, 13, "white", "none") + rect(10, 18, 22, 28, "#c0c8d8", "none"),
    "file_save_archive": rect(4, 9, 28, 28, "#b08040") + rect(3, 5, 29, 10, "#c89850") + line(16, 5, 16, 28, stroke="#503010", width=2.5),
    "file_save_image": picture() + rect(18, 18, 30, 30, "#3060b0", "#202020", 1) + rect(21, 18, 27, 22, "white", "none"),
    "file_print": rect(9, 3, 23, 14, "white") + rrect(3, 12, 29, 24, 2, "#a0a0a0") + rect(9, 20, 23, 29, "white"),
    "file_print_preview": page(4, 3, 21, 29) + circle(20, 18, 6, "#e8f4ff", "#303030", 2) + line(24, 22, 29, 28, stroke="#703010", width=3),
    "file_page_setup": page(4, 3, 22, 29) + circle(22, 21, 6, "#c0c0c0", "#404040", 3) + circle(22, 21, 2, "white", "none"),
    "edit_cut": circle(9, 24, 4, "none", "#303030", 2.5) + circle(23, 24, 4, "none", "#303030", 2.5) +
    line(11, 21, 21, 4, stroke="#808080", width=2.5) + line(21, 21, 11, 4, stroke="#808080", width=2.5),
    "edit_copy": page(4, 3, 19, 22) + page(13, 10, 28, 29),
    "edit_paste": rrect(5, 5, 27, 29, 2, "#b08040") + rect(10, 3, 22, 8, "#c0c0c0") + rect(9, 11, 23, 26, "white"),
    "help": circle(16, 16, 13, "#2060c0", "none") + question(),
    "help_context": pointer(3, 3, 1.0) + circle(23, 21, 8, "#2060c0", "none") + question(23, 21),
    "import_images": picture(4, 12, 28, 29) + arrow(16, 1, 16, 16),
    "import_left_90": picture(4, 12, 28, 29) + turn(False, 200, 340),
    "import_right_90": picture(4, 12, 28, 29) + turn(True, 200, 340),
    "import_180": picture(4, 12, 28, 29) + turn(True, 180, 360),
    "import_rotation": picture(4, 12, 28, 29) + arrow(16, 1, 16, 11) + turn(True, 230, 310),
    "import_mode": rect(3, 3, 15, 15, "#bfe0ff") + rect(17, 3, 29, 15, "#bfe0ff") + rect(3, 17, 15, 29, "#bfe0ff") + rect(17, 17, 29, 29, "#bfe0ff"),
    "rotate_right_90": turn(True, 180, 450),
    "rotate_left_90": turn(False, 90, 360),
    "rotate_180": turn(True, 180, 360) + line(4, 22, 28, 22, stroke="#808080", width=1.5),
    "reverse": arrow(4, 10, 28, 10) + arrow(28, 22, 4, 22, "#c04020"),
    "image_insert": picture() + plus(25, 25, 5),
    "image_remove": picture() + minus(25, 25, 5),
    "trim_corners": picture(6, 6, 26, 26) + line(2, 9, 2, 2, 9, 2, stroke="#d02020", width=3) + line(23, 30, 30, 30, 30, 23, stroke="#d02020", width=3),
    "trim_rectangle": picture(6, 6, 26, 26) + rect(3, 9, 29, 23, "none", "#d02020", 2.5),
    "stitch": rect(3, 6, 19, 24, "#bfe0ff") + rect(13, 9, 29, 27, "#d0ecff") + rect(13, 9, 19, 24, "#90c0f0", "none"),
    "stitch_360": ellipse(16, 16, 13, 7, "none", "#2060c0", 4) + ellipse(16, 16, 13, 7, "none", "#90c0f0", 1.5, 0, 180),
    "stitch_wizard": rect(3, 6, 19, 24, "#bfe0ff") + rect(13, 9, 29, 27, "#d0ecff") + star(24, 8, 8),
    "restart_wizard": turn(True, 200, 480, "#2060c0") + star(16, 16, 7),
    "crop": line(8, 2, 8, 24, 30, 24, stroke="#303030", width=3) + line(2, 8, 24, 8, 24, 30, stroke="#303030", width=3),
    "resize": rect(3, 15, 15, 29, "#bfe0ff") + rect(3, 3, 29, 29, "none", "#303030", 1.5) + arrow(12, 20, 27, 5, "#303030", 2.5),
    "sharpen": poly(16, 2, 29, 28, 3, 28, fill="#4070c0", stroke="#203060", width=1.5) + line(16, 8, 16, 24, stroke="white", width=2),
    "q_plus": circle(13, 14, 9, "none", "#303030", 3) + line(16, 18, 21, 25, stroke="#303030", width=3) + plus(25, 7, 5),
    "hotspot": circle(16, 16, 13, "#f04040", "none") + circle(16, 16, 9, "white", "none") + circle(16, 16, 5, "#f04040", "none"),
    "finetune": rect(3, 6, 19, 24, "#bfe0ff") + rect(13, 9, 29, 27, "#d0ecff") + line(16, 10, 16, 24, stroke="#d02020", width=2) + line(9, 17, 23, 17, stroke="#d02020", width=2),
    "delete": cross(),
    "tool_trim": rect(5, 5, 27, 27, "none", "#d02020", 2.5) + line(2, 16, 30, 16, stroke="#303030", width=1.5),
    "tool_camera": rrect(2, 9, 30, 27, 3, "#505050") + rect(10, 5, 20, 10, "#505050", "none") + circle(16, 18, 6, "#a0c0e0", "#202020", 2),
    "tool_alignment": arrow(2, 16, 14, 16, "#303030", 2.5) + arrow(30, 16, 18, 16, "#303030", 2.5) + line(16, 3, 16, 29, stroke="#d02020", width=2),
    "tool_blending": circle(12, 16, 9, "#4080f0", "none") + circle(20, 16, 9, "#f0c040", "none") + ellipse(16, 16, 4, 7, "#80b080", "none", 1),
    "tool_finetuning": line(4, 10, 28, 10, stroke="#606060", width=2) + line(4, 22, 28, 22, stroke="#606060", width=2) +
    rect(9, 6, 13, 14, "#2060c0", "#202020", 1) + rect(19, 18, 23, 26, "#2060c0", "#202020", 1),
    "tool_color": circle(11, 12, 8, "#f03030", "none") + circle(21, 12, 8, "#30c030", "none") + circle(16, 21, 8, "#3050f0", "none"),
    "tool_colormanagement": ellipse(16, 16, 13, 13, "#f03030", "none", 1, 0, 120) + ellipse(16, 16, 13, 13, "#30c030", "none", 1, 120, 240) +
    ellipse(16, 16, 13, 13, "#3050f0", "none", 1, 240, 360) + circle(16, 16, 5, "white", "none"),
    "positive_negative": circle(16, 16, 13, "white", "#202020", 2) + ellipse(16, 16, 13, 13, "#202020", "none", 1, 90, 270),
    "tool_histogram": bars(),
    "select": pointer(8, 4, 1.0),
    "drag": arrow(16, 16, 16, 2, "#303030", 2.5) + arrow(16, 16, 16, 30, "#303030", 2.5) + arrow(16, 16, 2, 16, "#303030", 2.5) + arrow(16, 16, 30, 16, "#303030", 2.5),
    "zoom": magnifier(),
    "zoomin": magnifier(plus(13, 13, 4, "#303030", 2.5)),
    "zoomout": magnifier(minus(13, 13, 4, "#303030", 2.5)),
    "zoomactual": magnifier(rect(10, 10, 16, 16, "#303030", "none")),
    "zoomfit": rect(4, 4, 28, 28, "none", "#303030", 2) + arrow(5, 5, 13, 13, "#2060c0", 2.5) + arrow(27, 27, 19, 19, "#2060c0", 2.5),
    "zoomheight": rect(8, 3, 24, 29, "none", "#303030", 1.5) + arrow(16, 16, 16, 4, "#2060c0", 2.5) + arrow(16, 16, 16, 28, "#2060c0", 2.5),
    "zoomwidth": rect(3, 8, 29, 24, "none", "#303030", 1.5) + arrow(16, 16, 4, 16, "#2060c0", 2.5) + arrow(16, 16, 28, 16, "#2060c0", 2.5),
    "softproof": rect(5, 13, 27, 25, "#a0a0a0") + ellipse(16, 9, 11, 6, "white", "#303030", 1.5) + circle(16, 9, 3, "#2060c0", "none"),
    "view_in_browser": circle(16, 16, 13, "#bfe0ff", "#2060c0", 2) + ellipse(16, 16, 6, 13, "none", "#2060c0", 1.5) + line(3, 16, 29, 16, stroke="#2060c0", width=1.5),
    "oculith": circle(16, 16, 14, "#203a70", "none") + circle(16, 16, 9, "#4aa0e0", "none") + circle(16, 16, 4, "#101820", "none") + circle(13, 13, 1.5, "white", "none"),
    "unknown": rrect(4, 4, 28, 28, 3, "#909090") + question(),
}

SIZES = (16, 24, 32)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for name, shapes in ICONS.items():
        base = ["convert", "-size", f"{32 * K}x{32 * K}", "xc:none"] + shapes
        outputs = []
        for size in SIZES:
            outputs += ["(", "+clone", "-resize", f"{size}x{size}", "-write", os.path.join(folder, f"{name}_{size}.png"), "+delete", ")"]
        subprocess.run(base + outputs + ["null:"], check=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "app/toolbar_bitmaps")
