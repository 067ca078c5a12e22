#!/usr/bin/env python3
"""Draws the viewer's two 64x64 pictures and writes them as GIF files beside this script:
Buscando_Indicadores.gif (a gauge under a magnifying glass: values being fetched) and
tablero_x.gif (the gauge crossed out in red: no values). Run it again after changing a drawing."""
import math, os, struct

W = H = 64
PALETTE = [(255, 255, 255), (40, 40, 40), (0, 90, 200), (230, 230, 230), (200, 30, 30), (0, 150, 70), (250, 190, 0), (120, 120, 120)]
WHITE, DARK, BLUE, LIGHT, RED, GREEN, AMBER, GREY = range(8)

def blank():
    return [[WHITE] * W for _ in range(H)]

def disc(img, cx, cy, r, colour, inner=0):
    for y in range(H):
        for x in range(W):
            d = math.hypot(x - cx, y - cy)
            if inner <= d <= r:
                img[y][x] = colour

def line(img, x0, y0, x1, y1, colour, width=1.5):
    for y in range(H):
        for x in range(W):
            dx, dy = x1 - x0, y1 - y0
            t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
            if math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width:
                img[y][x] = colour

def gauge(img, cx=30, cy=36, r=24):
    disc(img, cx, cy, r, LIGHT)
    disc(img, cx, cy, r, DARK, r - 2)
    for i, colour in enumerate((GREEN, AMBER, RED)):
        for a in range(0, 60, 2):
            ang = math.radians(200 - (i * 60 + a) * 220 / 180.0)
            line(img, cx + (r - 7) * math.cos(ang), cy - (r - 7) * math.sin(ang),
                 cx + (r - 4) * math.cos(ang), cy - (r - 4) * math.sin(ang), colour, 1.2)
    line(img, cx, cy, cx + 12, cy - 12, BLUE, 1.6)
    disc(img, cx, cy, 3, DARK)

def lzw(pixels, min_code=3):
    clear, end = 1 << min_code, (1 << min_code) + 1
    table = {(i,): i for i in range(clear)}
    size, nxt, out, bits, nbits = min_code + 1, end + 1, bytearray(), 0, 0
    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF); bits >>= 8; nbits -= 8
    emit(clear)
    w = ()
    for p in pixels:
        wk = w + (p,)
        if wk in table:
            w = wk
            continue
        emit(table[w])
        if nxt < 4096:
            table[wk] = nxt; nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            size, nxt = min_code + 1, end + 1
        w = (p,)
    emit(table[w]); emit(end)
    if nbits: out.append(bits & 0xFF)
    return bytes(out)

def write_gif(path, img):
    data = lzw([c for row in img for c in row])
    with open(path, 'wb') as f:
        f.write(b'GIF89a' + struct.pack('<HHBBB', W, H, 0xF2, 0, 0))
        for rgb in PALETTE: f.write(bytes(rgb))
        f.write(b',' + struct.pack('<HHHHB', 0, 0, W, H, 0) + bytes([3]))
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            f.write(bytes([len(chunk)]) + chunk)
        f.write(b'\x00;')

here = os.path.dirname(os.path.abspath(__file__))
img = blank(); gauge(img)
disc(img, 46, 44, 10, BLUE, 7); line(img, 53, 51, 61, 59, DARK, 2.2)
write_gif(os.path.join(here, 'Buscando_Indicadores.gif'), img)
img = blank(); gauge(img)
line(img, 10, 10, 54, 54, RED, 3.0); line(img, 54, 10, 10, 54, RED, 3.0)
write_gif(os.path.join(here, 'tablero_x.gif'), img)
