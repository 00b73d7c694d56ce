#!/usr/bin/env python3
"""Draws and synthesises the example game's assets and writes their descriptions.

Everything here is made by this script: a sheet of buttons, check boxes, sky, hills, crosshair and
cursor arrow; a 5x7 pixel font; the frames of two animated figures (a flapping bird, and a walking,
jumping, blinking hero); the effects (tones through tools/make_audio.py, which needs oggenc) and the
looping theme tune. Run it from this directory to regenerate the files."""

import math
import os
import struct
import subprocess
import sys
import wave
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


def put(img, ox, oy, w, h, x, y, colour):
    """Sets one pixel of the w x h cell at (ox, oy), ignoring points outside it."""
    x, y = int(x), int(y)
    if 0 <= x < w and 0 <= y < h:
        img[oy + y][ox + x] = colour


def rounded_box(img, ox, oy, w, h, fill, border, radius=8):
    for y in range(h):
        for x in range(w):
            cx = min(max(x + 0.5, radius), w - radius)
            cy = min(max(y + 0.5, radius), h - radius)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= radius:
                img[oy + y][ox + x] = border if d > radius - 3 or y >= h - 4 else fill


# Push buttons: normal, hover, pressed, disabled.
BUTTON_W, BUTTON_H = 160, 40
BUTTON_STATES = [("ButtonNormal", (70, 110, 200, 255), (30, 50, 110, 255)),
                 ("ButtonHover", (110, 160, 250, 255), (40, 70, 150, 255)),
                 ("ButtonPressed", (40, 70, 150, 255), (20, 30, 80, 255)),
                 ("ButtonDisabled", (130, 130, 130, 255), (80, 80, 80, 255))]
CHECK = 40
CHECK_STATES = [("Normal", (40, 50, 80, 255)), ("Hover", (70, 90, 140, 255)), ("Pressed", (20, 25, 50, 255))]


def draw_check(img, ox, oy, fill, ticked):
    rounded_box(img, ox, oy, CHECK, CHECK, fill, (230, 230, 240, 255), radius=6)
    if ticked:
        for i in range(26):
            t = i / 25
            # Down from the left to the low point, then up to the right.
            x, y = (8 + 8 * t * 2, 20 + 9 * t * 2) if t < 0.5 else (16 + 17 * (t - 0.5) * 2, 29 - 20 * (t - 0.5) * 2)
            for dx in range(-2, 3):
                for dy in range(-2, 3):
                    put(img, ox, oy, CHECK, CHECK, x + dx, y + dy, (120, 255, 120, 255))


def draw_crosshair(img, ox, oy):
    red, size = (255, 40, 40, 255), 32
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - 16, y + 0.5 - 16)
            on_ring = 10 <= d <= 12.5
            on_cross = (15 <= x <= 16 or 15 <= y <= 16) and d > 4
            if on_ring or on_cross:
                img[oy + y][ox + x] = red


def draw_sky(img, ox, oy, w, h):
    top, bottom = (60, 120, 215), (200, 230, 255)
    for y in range(h):
        t = y / (h - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
        for x in range(w):
            img[oy + y][ox + x] = colour


def draw_hills(img, ox, oy, w, h):
    back, front = (110, 190, 90, 255), (60, 140, 60, 255)
    for x in range(w):
        a = 2 * math.pi * x / w
        back_top = h * (0.35 + 0.15 * math.sin(2 * a + 1))
        front_top = h * (0.6 + 0.1 * math.sin(3 * a) + 0.05 * math.sin(7 * a))
        for y in range(h):
            if y >= front_top:
                img[oy + y][ox + x] = front
            elif y >= back_top:
                img[oy + y][ox + x] = back


def sprites():
    img = blank(256, 256)
    images = []
    for i, (name, fill, border) in enumerate(BUTTON_STATES):
        rounded_box(img, 0, i * BUTTON_H, BUTTON_W, BUTTON_H, fill, border)
        images.append((name, 0, i * BUTTON_H, BUTTON_W, BUTTON_H))
    for i, (state, fill) in enumerate(CHECK_STATES):
        for column, ticked in ((0, False), (1, True)):
            x, y = BUTTON_W + column * CHECK, i * CHECK
            draw_check(img, x, y, fill, ticked)
            images.append((("Checked" if ticked else "Check") + state, x, y, CHECK, CHECK))
    draw_sky(img, 240, 0, 16, 128)
    draw_crosshair(img, 160, 128)
    draw_cursor(img, 200, 128)
    draw_hills(img, 0, 192, 256, 64)
    # The sky's image keeps a texel clear of its neighbours, which its stretched edges would sample.
    images += [("Sky", 242, 2, 12, 124), ("Crosshair", 160, 128, 32, 32), ("Cursor", 200, 128, 14, 20),
               ("Hills", 0, 192, 256, 64)]
    write_png("sprites.png", 256, 256, img)
    write_imageset("sprites.imageset", "Sprites", "sprites.png", 256, 256, images)


def write_imageset(path, name, image_file, width, height, images):
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n')
        f.write(f'<Imageset Name="{name}" Imagefile="{image_file}" NativeHorzRes="{width}" NativeVertRes="{height}">\n')
        for image, x, y, w, h in images:
            f.write(f'  <Image Name="{image}" XPos="{x}" YPos="{y}" Width="{w}" Height="{h}" />\n')
        f.write("</Imageset>\n")


def write_figure(path, name, size, plates, animations):
    """plates: (plate, image) pairs; animations: (name, duration, [(plate, time)...])."""
    with open(path, "w") as f:
        f.write('<?xml version="1.0"?>\n')
        f.write(f'<Figure Name="{name}" Width="{size[0]}" Height="{size[1]}">\n')
        for plate, image in plates:
            f.write(f'  <Plate Name="{plate}" Value="{image}" />\n')
        for animation, duration, frames in animations:
            f.write(f'  <Animation Name="{animation}" Duration="{duration}" Count="{len(frames)}">\n')
            for plate, time in frames:
                f.write(f'    <KeyFrame Value="{plate}" Time="{time}" />\n')
            f.write("  </Animation>\n")
        f.write("</Figure>\n")


def scenery():
    write_figure("sky.figure", "Sky", (800, 600), [("sky", "set:Sprites image:Sky")], [])
    write_figure("hills.figure", "Hills", (800, 200), [("hills", "set:Sprites image:Hills")], [])


BIRD_W, BIRD_H = 48, 40
# Plate name and the wing tip's height above the shoulder (negative: below).
BIRD_POSES = [("wings_up", 14), ("wings_mid", 2), ("wings_down", -12), ("hit", 14)]


def draw_bird(img, ox, pose):
    name, wing = pose
    body, belly, beak, dark = (200, 70, 50, 255), (250, 190, 150, 255), (250, 200, 40, 255), (20, 20, 30, 255)
    cell = (img, ox, 0, BIRD_W, BIRD_H)
    for y in range(BIRD_H):
        for x in range(BIRD_W):
            ex, ey = (x + 0.5 - 22) / 15, (y + 0.5 - 24) / 9
            if ex * ex + ey * ey <= 1:
                put(*cell, x, y, belly if ey > 0.3 else body)
            if math.hypot(x + 0.5 - 36, y + 0.5 - 18) <= 7:
                put(*cell, x, y, body)
    for x in range(40, 47):
        for y in range(17, 21 - (x - 40) // 3):
            put(*cell, x, y, beak)
    if name == "hit":
        for d in range(-2, 3):
            put(*cell, 38 + d, 16 + d, dark)
            put(*cell, 38 + d, 16 - d, dark)
    else:
        for dx in range(2):
            for dy in range(2):
                put(*cell, 38 + dx, 15 + dy, dark)
    # The wing: a fan from the shoulder to its tip.
    shoulder_x, shoulder_y = 22, 20
    for i in range(40):
        t = i / 39
        tip_x, tip_y = shoulder_x - 14 + 10 * t, shoulder_y - wing
        for s in range(21):
            u = s / 20
            x = shoulder_x + (tip_x - shoulder_x) * u
            y = shoulder_y + (tip_y - shoulder_y) * u
            put(*cell, x, y, (150, 40, 30, 255))


def birds():
    img = blank(256, 64)
    for i, pose in enumerate(BIRD_POSES):
        draw_bird(img, i * BIRD_W, pose)
    write_png("birds.png", 256, 64, img)
    write_imageset("birds.imageset", "Birds", "birds.png", 256, 64,
                   [(pose[0], i * BIRD_W, 0, BIRD_W, BIRD_H) for i, pose in enumerate(BIRD_POSES)])
    write_figure("bird.figure", "Bird", (BIRD_W, BIRD_H), [(p[0], f"set:Birds image:{p[0]}") for p in BIRD_POSES],
                 [("flap", 0.4, [("wings_up", 0), ("wings_mid", 0.1), ("wings_down", 0.2), ("wings_mid", 0.3)])])


# The theme: an arpeggio over four chords, a quarter second a note, with the chord's root below.
THEME_RATE = 22050
THEME_CHORDS = [(220.0, 261.63, 329.63), (174.61, 220.0, 261.63), (261.63, 329.63, 392.0), (196.0, 246.94, 293.66)]


def theme():
    note_frames = THEME_RATE // 4
    samples = []
    for root, third, fifth in THEME_CHORDS:
        for hz in (root, third, fifth, 2 * root):
            for i in range(note_frames):
                t = i / THEME_RATE
                decay = math.exp(-6 * t) * min(1.0, i / 100, (note_frames - 1 - i) / 100)
                lead = math.sin(2 * math.pi * hz * t) + 0.3 * math.sin(6 * math.pi * hz * t)
                bass = 0.5 * math.sin(math.pi * root * t)
                samples.append(0.2 * (decay * lead + bass * min(1.0, i / 100, (note_frames - 1 - i) / 100)))
    with wave.open("theme.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(THEME_RATE)
        w.writeframes(bytes(128 + int(round(max(-1.0, min(1.0, s)) * 127)) for s in samples))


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
    write_imageset("hero.imageset", "Hero", "hero.png", 256, 64,
                   [(pose[0], i * HERO_W, 0, HERO_W, HERO_H) for i, pose in enumerate(HERO_POSES)])
    write_figure("hero.figure", "Hero", (HERO_W, HERO_H), [(p[0], f"set:Hero image:{p[0]}") for p in HERO_POSES], [
        ("walk", 0.6, [("step_left", 0), ("stand", 0.15), ("step_right", 0.3), ("stand", 0.45)]),
        ("jump", 0.9, [("crouch", 0), ("jump", 0.15), ("crouch", 0.65), ("stand", 0.8)]),
        ("idle", 2.0, [("stand", 0), ("blink", 1.8)]),
    ])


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


# The effects: tones from the project's audio tool, each described by a sound file of its own.
EFFECTS = [("Shot", "shot.ogg:0.08:180"), ("Hit", "hit.ogg:0.15:1320"), ("Click", "click.ogg:0.05:880"),
           ("Over", "over.ogg:0.6:262")]


def audio():
    tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "make_audio.py")
    subprocess.run([sys.executable, tool, "."] + [spec for _, spec in EFFECTS], check=True)
    for name, spec in EFFECTS:
        stem = spec.split(".")[0]
        with open(f"{stem}.sound", "w") as f:
            f.write(f'<Sound Name="{name}" Soundfile="{stem}.ogg"/>\n')
    theme()
    with open("theme.music", "w") as f:
        f.write('<Music Name="Theme" Musicfile="theme.wav"/>\n')


if __name__ == "__main__":
    sprites()
    scenery()
    birds()
    font()
    hero()
    audio()
