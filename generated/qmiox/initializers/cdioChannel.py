"""Column 11, clocked digital I/O channel, on the 13 models with clocked digital I/O: the same five
entries everywhere."""
from .cdioDevice import FIFO_DEPTH
from .entries import discrete, i32, u32

COLUMN = 11
NAME = "CDIOChannel"
TITLE = "clocked digital I/O channel"

TRANSFER_MODE = discrete("i32", 10054, 10204, 10264)


def cell(model):
    if model.name not in FIFO_DEPTH:
        return None
    return [
        i32(8803, 10264, TRANSFER_MODE),
        i32(8806, 10264, TRANSFER_MODE),
        i32(8804, 10241, discrete("i32", 10241, 10237)),
        i32(8807, 10242, discrete("i32", 10242, 10239)),
        u32(8805, 0),
    ]
