"""Column 10, clocked digital I/O timing, on the 13 models with clocked digital I/O: the same ten
entries everywhere, on the attributes of the clocked digital I/O device expert and its two
routes."""
from .cdioDevice import FIFO_DEPTH
from .entries import continuous, discrete, f64, i32, string, string_list, u32, u64

COLUMN = 10
NAME = "CDIOTiming"
TITLE = "clocked digital I/O timing"


def cell(model):
    if model.name not in FIFO_DEPTH:
        return None
    return [
        i32(4935, 10390, discrete("i32", 10388, 10390)),
        i32(4864, 10123, discrete("i32", 10178, 10123)),
        u64(4880, 1000),
        f64(4932, 1000, continuous("f64", 0.0, 20000000)),
        string(6226, ""),
        i32(4865, 10280, discrete("i32", 10280, 10171)),
        string_list(5731),
        u64(8980, 0),
        u64(8981, 0),
        u32(12540, 0),
    ]
