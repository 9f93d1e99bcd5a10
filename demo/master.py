"""Masters the demo disc as a raw image. Usage: master.py EXECUTABLE IMAGE"""

import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

SYSTEM_CNF = b"BOOT = cdrom:\\DEMO.EXE;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFF00\r\n"
TEXTURE_SIZE = 64


def texture():
    """A palette of 16 colours, then 4-bit texels: bevelled tiles in orange and cream."""
    bases = ((31, 15, 3), (31, 29, 22))
    palette = [
        sum(level * (shade + 5) // 12 << 5 * channel for channel, level in enumerate(base))
        for base in bases
        for shade in range(8)
    ]

    def texel(x, y):
        edge = min(x % 16, y % 16, 15 - x % 16, 15 - y % 16)
        return (x // 16 + y // 16) % 2 * 8 + min(2 + 2 * edge, 7)

    span = range(TEXTURE_SIZE)
    texels = bytes(texel(x, y) | texel(x + 1, y) << 4 for y in span for x in span[::2])
    return struct.pack("<16H", *palette) + texels


def raw_sector(number, data):
    """A mode 2, form 1 sector. Its error correction is left zero: no emulated drive reads it."""
    seconds, frame = divmod(number + 150, 75)
    position = bytes(value // 10 * 16 + value % 10 for value in (*divmod(seconds, 60), frame))
    sync = b"\0" + b"\xff" * 10 + b"\0"
    subheader = bytes((0, 0, 0x08, 0)) * 2
    return (sync + position + b"\2" + subheader + data).ljust(2352, b"\0")


def main(executable, image):
    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(executable, folder)
        pathlib.Path(folder, "SYSTEM.CNF").write_bytes(SYSTEM_CNF)
        pathlib.Path(folder, "TEXTURE.DAT").write_bytes(texture())
        volume = subprocess.check_output(["genisoimage", "-quiet", "-V", "MOLVANE", folder])
    sectors = (volume[at : at + 2048] for at in range(0, len(volume), 2048))
    pathlib.Path(image).write_bytes(b"".join(raw_sector(*each) for each in enumerate(sectors)))


main(*sys.argv[1:])
