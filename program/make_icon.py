#!/usr/bin/env python3
"""Draws the stub's icon, a parcel with a zip fastener and an arrow leaving it, and writes it
as a Windows .ico with a 32x32 and a 16x16 image in 16 colours (4 bits per pixel: the form every
Windows version since 3.0 shows). Usage: make_icon.py OUTPUT.ico [PREVIEW.ppm]"""
import struct
import sys

# The standard 16-colour palette, as (blue, green, red, 0) quads in file order.
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]  # (r, g, b)
BLACK, DARK_YELLOW, DARK_GREY, SILVER, GREEN, YELLOW, WHITE = 0, 3, 8, 7, 10, 11, 15
CLEAR = None


# At 16x16 the shapes are drawn pixel by pixel: K black, B dark yellow, Y yellow, S silver,
# A dark grey, G green, W white, '.' transparent.
SMALL = """
............K...
...........KGK..
..........KGGGK.
.........KGGGGGK
.........KKKGKKK
KKKKKKKKKK.KGK..
KBBBSABBBK.KGK..
KBBBASBBBK.KGK..
KKKKSAKKKK.KGK..
KYYYASYYYK.KGK..
KWYYSAYYYK.KGK..
KWYYASYYYK.KKK..
KWYKSSKYYK......
KYYKSSKYYK......
KYYKKKKYYK......
KKKKKKKKKK......
"""
LETTERS = {"K": BLACK, "B": DARK_YELLOW, "Y": YELLOW, "S": SILVER, "A": DARK_GREY, "G": GREEN,
           "W": WHITE, ".": CLEAR}


def draw(size):
    """Returns size rows of size palette indices (None = transparent)."""
    if size == 16:
        return [[LETTERS[c] for c in row] for row in SMALL.split()]
    assert size == 32  # drawn on a grid of 32 units
    grid = [[CLEAR] * size for _ in range(size)]
    unit = size / 32.0

    def box(x0, y0, x1, y1, colour):  # inclusive corners in 32-unit coordinates
        for y in range(max(0, int(y0 * unit)), min(size, int((y1 + 1) * unit))):
            for x in range(max(0, int(x0 * unit)), min(size, int((x1 + 1) * unit))):
                grid[y][x] = colour

    def outlined(x0, y0, x1, y1, colour):
        box(x0, y0, x1, y1, BLACK)
        step = 1 / unit  # one pixel, in units
        box(x0 + step, y0 + step, x1 - step, y1 - step, colour)

    # The parcel: lid and front.
    outlined(2, 10, 23, 15, DARK_YELLOW)
    outlined(2, 15, 23, 30, YELLOW)
    box(3, 16, 22, 16, WHITE)  # highlight under the lid
    # The zip fastener down the middle: teeth on every other pixel row, then its pull.
    for y in range(int(10 * unit), int(27 * unit)):
        grid[y][int(12 * unit)] = DARK_GREY if y % 2 else SILVER
        grid[y][int(13 * unit)] = SILVER if y % 2 else DARK_GREY
    outlined(11, 25, 14, 29, SILVER)
    # The arrow leaving the parcel upwards on the right.
    for row in range(7):  # head: a triangle seven units high, apex at the top
        box(26 - row, 1 + row, 26 + row, 1 + row, BLACK)
    for row in range(1, 6):
        box(27 - row, 1 + row, 25 + row, 1 + row, GREEN)
    outlined(24, 7, 28, 22, GREEN)
    box(25, 7, 27, 7, GREEN)
    return grid


def image(size):
    grid = draw(size)
    stride = ((size * 4 + 31) // 32) * 4
    mask_stride = ((size + 31) // 32) * 4
    colours = b""
    mask = b""
    for y in reversed(range(size)):  # bottom-up rows
        row = [grid[y][x] if grid[y][x] is not None else 0 for x in range(size)]
        packed = bytes((row[x] << 4) | row[x + 1] for x in range(0, size, 2))
        colours += packed.ljust(stride, b"\0")
        bits = 0
        for x in range(size):
            bits = (bits << 1) | (1 if grid[y][x] is None else 0)
        mask += bits.to_bytes(size // 8, "big").ljust(mask_stride, b"\0")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(colours) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + colours + mask


def preview(path, size):
    grid = draw(size)
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (size, size))
        for row in grid:
            out.write(b"".join(bytes(PALETTE[c]) if c is not None else b"\xff\x00\xff" for c in row))


def main():
    images = [image(32), image(16)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        directory += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + b"".join(images))
    if len(sys.argv) > 2:
        preview(sys.argv[2], 32)
        preview(sys.argv[2].replace(".ppm", "16.ppm"), 16)


if __name__ == "__main__":
    main()
