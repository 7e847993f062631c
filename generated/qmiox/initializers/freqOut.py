"""The frequency-output cells, outside the table: the experts pick them by the board's port
layout and reference clock (qmiox/freqOutInitializerChoice.h). The three channel cells differ only
in the default output terminal 6369; the device cell with the reference clock adds its export
route (8814) and the reference clock's rate (4885) and source (4886)."""
from .entries import continuous, discrete, f64, i32, string, string_list, u64

COLUMN = None
NAME = "FREQOUT"
TITLE = "frequency-output"


def channel(terminal):
    return [
        i32(6271, 10132, discrete("i32", 10132)),
        string(6438, ""),
        i32(6325, 10119, discrete("i32", 10119)),
        string(6369, terminal),
        i32(4464, 10214, discrete("i32", 10214)),
        i32(6357, 10373, discrete("i32", 10373)),
        f64(4472, 10000000, continuous("f64", 0.0, 10000000)),
        f64(4470, 0.5, discrete("f64", 0.5)),
        f64(665, 0, discrete("f64", 0.0)),
    ]


DEVICE = [
    i32(4935, 10451, discrete("i32", 10451)),
    i32(4864, 10123, discrete("i32", 10123)),
    u64(4880, 1000),
]

EXTRA_CELLS = [
    ("initFREQOUTChannelAttributesPFI14", channel("PFI14")),
    ("initFREQOUTChannelAttributesPFI8", channel("PFI8")),
    ("initFREQOUTChannelAttributesPFI5", channel("PFI5")),
    ("initFREQOUTDeviceAttributes", DEVICE),
    ("initFREQOUTDeviceAttributesWithRefClock", DEVICE + [
        string_list(8814),
        f64(4885, 10000000, discrete("f64", 10000000, 20000000)),
        string(4886, "None"),
    ]),
]


def cell(model):
    return None
