"""Column 5, AO channel, on the eight models with analog output: the same 25 entries, most of
them pinning an attribute to its one allowed value. 6192 has the range {0} on the " zor" models
and none on the " drk" ones; 6188 is the DAC resolution of the model's AO record, 12 bits on
PCI-Z840 and PXI-Z840 and 16 on the others."""
from .aoDevice import BUFFER_SIZE
from .entries import FULL, continuous, discrete, f64, i32, string, u32

COLUMN = 5
NAME = "AOChannel"
TITLE = "AO channel"

TWELVE_BITS = ("PCI-Z840", "PXI-Z840")
EMPTY_ONLY = discrete("string", "")
OUTPUT_LIMIT = continuous("f64", -10.0, 10.0)


def cell(model):
    if model.name not in BUFFER_SIZE:
        return None
    resolution = 12.0 if model.name in TWELVE_BITS else 16.0
    if model.engine == " zor":
        entry_6192 = u32(6192, 0, discrete("u32", 0))
    else:
        entry_6192 = u32(6192, 0)
    return [
        u32(307, 0, discrete("u32", 0)),
        u32(6202, 0),
        u32(6287, 0, discrete("u32", 0)),
        string(6438, ""),
        i32(6286, 10083, discrete("i32", 10083)),
        i32(6271, 10102, discrete("i32", 10102)),
        i32(4360, 10322, discrete("i32", 10322)),
        i32(4484, 10348, discrete("i32", 10348)),
        f64(4486, 0, FULL),
        f64(4487, 0, FULL),
        i32(4361, 10342, discrete("i32", 10342)),
        entry_6192,
        u32(304, 0),
        i32(6204, 10242, discrete("i32", 10242, 10235, 10239, 10240)),
        i32(308, 10264, discrete("i32", 10054, 10204, 10264)),
        f64(6190, 10.0, OUTPUT_LIMIT),
        f64(6189, -10.0, OUTPUT_LIMIT),
        f64(6194, 10.0, continuous("f64", 0.0, 10.0)),
        i32(306, 10200, discrete("i32", 10200)),
        string(8786, "", EMPTY_ONLY),
        f64(8789, 0, continuous("f64", 0.0, 0.0)),
        i32(8787, 10200, discrete("i32", 10200)),
        string(8788, "", EMPTY_ONLY),
        i32(6187, 10109, discrete("i32", 10109)),
        f64(6188, resolution, discrete("f64", resolution)),
    ]
