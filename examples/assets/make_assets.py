#!/usr/bin/env python3
"""Draws the example game's images and writes them with their imageset and font descriptions.

Everything here is drawn by this script: a sprite sheet (ball, star, box, ring, cursor arrow), a
5x7 pixel font and the frames of an animated figure (a walking, jumping, blinking hero). Run it from this directory to regenerate the files."""

import math
import struct
import zlib

# 5x7 glyphs, one string of five characters per row ('#' = ink).
GLYPHS = {
    ' ': ["     "] * 7,
    '0': [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    '1': ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    '2': [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    '3': ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    '4': ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    '5': ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    '6': ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    '7': ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    '8': [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    '9': [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
    'A': [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'B': ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    'C': [" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "],
    'D': ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    'E': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    'F': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    'G': [" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"],
    'H': ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'I': [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    'J': ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
    'K': ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'M': ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
    'N': ["#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"],
    'O': [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'P': ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    'Q': [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    'R': ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    'S': [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'U': ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'V': ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    'W': ["#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "],
    'X': ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    'Y': ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    'Z': ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    '.': ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
    ',': ["     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "],
    '!': ["  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "],
    '?': [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "],
    ':': ["     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "],
    '-': ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
    '+': ["     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "],
    '/': ["    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "],
    "'": ["  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "],
    '(': ["   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "],
    ')': [" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "],
    '=': ["     ", "     ", "#####", "     ", "#####", "     ", "     "],
    '*': ["     ", "  #  ", "# # #", " ### ", "# # #", "  #  ", "     "],
}

SCALE = 2          # each glyph pixel is drawn 2x2
CELL_W, CELL_H = 16, 16   # texture cells, 16 to a row: the font texture is 256 pixels wide
GLYPH_W = 12              # the letter image's width inside its cell, which is the letter advance


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def blank(width, height):
    return [[(0, 0, 0, 0)] * width for _ in range(height)]


def draw_ball(img, ox, oy, size):
    r = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r) / r
            if d <= 1:
                shade = max(0.0, 1 - math.hypot(x + 0.5 - r * 0.7, y + 0.5 - r * 0.7) / (r * 1.4))
                edge = min(1.0, (1 - d) * r)
                img[oy + y][ox + x] = (int(90 + 165 * shade), int(140 + 115 * shade), 255, int(255 * edge))


def draw_star(img, ox, oy, size):
    c = size / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            a = math.atan2(dy, dx)
            limit = c * (0.55 + 0.45 * abs(math.cos(2.5 * a)))
            if math.hypot(dx, dy) <= limit:
                img[oy + y][ox + x] = (255, 210, 60, 255)


def draw_box(img, ox, oy, size):
    for y in range(size):
        for x in range(size):
            border = x < 3 or y < 3 or x >= size - 3 or y >= size - 3
            img[oy + y][ox + x] = (200, 60, 50, 255) if border else (240, 140, 90, 200)


def draw_ring(img, ox, oy, size):
    r = size / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - r, y + 0.5 - r)
            if r - 5 <= d <= r - 1:
                img[oy + y][ox + x] = (120, 255, 140, 255)


ARROW = [(0, 0), (0, 16), (4, 12), (7, 19), (9, 18), (6, 11), (11, 11)]


def inside_polygon(x, y, polygon):
    inside = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def draw_cursor(img, ox, oy):
    for y in range(20):
        for x in range(14):
            if inside_polygon(x + 0.5, y + 0.5, ARROW):
                near_edge = not all(inside_polygon(x + 0.5 + dx, y + 0.5 + dy, ARROW)
                                    for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)))
                img[oy + y][ox + x] = (0, 0, 0, 255) if near_edge else (255, 255, 255, 255)


def sprites():
    img = blank(256, 64)
    draw_ball(img, 0, 0, 64)
    draw_star(img, 64, 0, 64)
    draw_box(img, 128, 0, 64)
    draw_ring(img, 192, 0, 48)
    draw_cursor(img, 240, 44)
    write_png("sprites.png", 256, 64, img)
    images = [("Ball", 0, 0, 64, 64), ("Star", 64, 0, 64, 64), ("Box", 128, 0, 64, 64), ("Ring", 192, 0, 48, 48),
              ("Cursor", 240, 44, 14, 20)]
    with open("sprites.imageset", "w") as f:
        f.write('<?xml version="1.0"?>\n')
        f.write('<Imageset Name="Sprites" Imagefile="sprites.png" NativeHorzRes="256" NativeVertRes="64">\n')
        for name, x, y, w, h in images:
            f.write(f'  <Image Name="{name}" XPos="{x}" YPos="{y}" Width="{w}" Height="{h}" />\n')
        f.write("</Imageset>\n")


HERO_W, HERO_H = 32, 48
# Plate name, then the frame's pose: body lift, the two legs' and the two arms' angles from straight
# down (radians, positive forwards), and whether the eyes are open.
HERO_POSES = [
    ("stand", 0, 0.0, 0.0, 0.15, -0.15, True),
    ("step_left", 1, 0.45, -0.45, -0.5, 0.5, True),
    ("step_right", 1, -0.45, 0.45, 0.5, -0.5, True),
    ("blink", 0, 0.0, 0.0, 0.15, -0.15, False),
    ("crouch", -6, 0.9, -0.9, 0.6, -0.6, True),
    ("jump", 2, 0.3, -0.6, 2.3, -2.3, True),
]


def disc(img, ox, oy, cx, cy, r, colour):
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            if 0 <= x < HERO_W and 0 <= y < HERO_H and math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                img[oy + y][ox + x] = colour


def limb(img, ox, oy, x, y, angle, length, width, colour):
    """A thick line from (x, y), hanging down at the angle."""
    steps = int(length * 2)
    for i in range(steps + 1):
        t = i / steps
        disc(img, ox, oy, x + math.sin(angle) * length * t, y + math.cos(angle) * length * t, width / 2, colour)


def draw_hero(img, ox, pose):
    _, lift, leg_a, leg_b, arm_a, arm_b, eyes_open = pose
    skin, shirt, trousers, dark = (250, 205, 160, 255), (60, 120, 220, 255), (70, 60, 50, 255), (20, 20, 30, 255)
    hip = 30 - lift
    leg = 47 - hip if lift >= 0 else 17
    limb(img, ox, 0, 16, hip, leg_b, leg, 5, trousers)
    limb(img, ox, 0, 10, hip - 13, arm_b, 11, 4, skin)
    for y in range(int(hip) - 14, int(hip) + 1):
        for x in range(11, 21):
            img[y][ox + x] = shirt
    limb(img, ox, 0, 16, hip, leg_a, leg, 5, trousers)
    head_y = hip - 21
    disc(img, ox, 0, 16, head_y, 7, skin)
    limb(img, ox, 0, 22, hip - 13, arm_a, 11, 4, skin)
    for eye_x in (18, 21):
        if eyes_open:
            disc(img, ox, 0, eye_x, head_y - 1, 1.2, dark)
        else:
            img[int(head_y)][ox + eye_x - 1] = img[int(head_y)][ox + eye_x] = dark


def hero():
    img = blank(256, 64)
    for i, pose in enumerate(HERO_POSES):
        draw_hero(img, i * HERO_W, pose)
    write_png("hero.png", 256, 64, img)
    with open("hero.imageset", "w") as f:
        f.write('<?xml version="1.0"?>\n')
        f.write('<Imageset Name="Hero" Imagefile="hero.png" NativeHorzRes="256" NativeVertRes="64">\n')
        for i, pose in enumerate(HERO_POSES):
            f.write(f'  <Image Name="{pose[0]}" XPos="{i * HERO_W}" YPos="0" Width="{HERO_W}" Height="{HERO_H}" />\n')
        f.write("</Imageset>\n")
    animations = [
        ("walk", 0.6, [("step_left", 0), ("stand", 0.15), ("step_right", 0.3), ("stand", 0.45)]),
        ("jump", 0.9, [("crouch", 0), ("jump", 0.15), ("crouch", 0.65), ("stand", 0.8)]),
        ("idle", 2.0, [("stand", 0), ("blink", 1.8)]),
    ]
    with open("hero.figure", "w") as f:
        f.write('<?xml version="1.0"?>\n')
        f.write(f'<Figure Name="Hero" Width="{HERO_W}" Height="{HERO_H}">\n')
        for pose in HERO_POSES:
            f.write(f'  <Plate Name="{pose[0]}" Value="set:Hero image:{pose[0]}" />\n')
        for name, duration, frames in animations:
            f.write(f'  <Animation Name="{name}" Duration="{duration}" Count="{len(frames)}">\n')
            for plate, time in frames:
                f.write(f'    <KeyFrame Value="{plate}" Time="{time}" />\n')
            f.write("  </Animation>\n")
        f.write("</Figure>\n")


def font():
    chars = sorted(GLYPHS)
    columns = 16
    rows = (len(chars) + columns - 1) // columns
    # Texture coordinates are taken over the imageset's native size, so it is the texture's own
    # power-of-two size.
    width, height = columns * CELL_W, 1 << (rows * CELL_H - 1).bit_length()
    img = blank(width, height)
    for i, ch in enumerate(chars):
        cx, cy = (i % columns) * CELL_W, (i // columns) * CELL_H
        for gy, line in enumerate(GLYPHS[ch]):
            for gx, ink in enumerate(line):
                if ink == "#":
                    for sy in range(SCALE):
                        for sx in range(SCALE):
                            img[cy + 1 + gy * SCALE + sy][cx + 1 + gx * SCALE + sx] = (255, 255, 255, 255)
    write_png("font.png", width, height, img)
    with open("font.imageset", "w") as f:
        f.write('<?xml version="1.0"?>\n')
        f.write(f'<Imageset Name="FontGlyphs" Imagefile="font.png" NativeHorzRes="{width}" NativeVertRes="{height}">\n')
        for i, ch in enumerate(chars):
            cx, cy = (i % columns) * CELL_W, (i // columns) * CELL_H
            f.write(f'  <Image Name="g{ord(ch)}" XPos="{cx}" YPos="{cy}" Width="{GLYPH_W}" Height="{CELL_H}" />\n')
        f.write("</Imageset>\n")
    with open("pixel.font", "w") as f:
        f.write('<?xml version="1.0"?>\n')
        f.write(f'<Font Name="Pixel" Type="Pixmap" Width="{GLYPH_W}" Height="{CELL_H + 2}">\n')
        for ch in chars:
            f.write(f'  <Letter Codepoint="{ord(ch)}" Value="set:FontGlyphs image:g{ord(ch)}" />\n')
            if ch.isalpha():
                f.write(f'  <Letter Codepoint="{ord(ch.lower())}" Value="set:FontGlyphs image:g{ord(ch)}" />\n')
        f.write("</Font>\n")


if __name__ == "__main__":
    sprites()
    font()
    hero()
