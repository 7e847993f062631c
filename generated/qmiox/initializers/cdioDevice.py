"""Column 9, clocked digital I/O device, on the 13 models with clocked digital I/O: the same ten
entries; 8970 and 8971 are the FIFO depth of the model's clocked digital I/O record, each as its
only allowed value: 2047 on PXIe-Z866, 2044 on the others."""
from .entries import continuous, discrete, f64, i32, u64
from .models import named

COLUMN = 9
NAME = "CDIODevice"
TITLE = "clocked digital I/O device"

FIFO_DEPTH = {}
for models, depth in [
    (named("PCI-Z840", "PCI-Z850", "PXI-Z840", "PXI-Z850",
           "PCI-Z862", "PCI-Z864", "PCI-Z872", "PCI-Z874",
           "PXI-Z862", "PXI-Z864", "PXI-Z872", "PXI-Z874"), 2044),
    (named("PXIe-Z866"), 2047),
]:
    for model in models:
        FIFO_DEPTH[model.name] = depth

WAIT_MODE = discrete("i32", 12524, 12525, 12547)
WAIT_TIME = continuous("f64", 0.0, 4294967.295)


def cell(model):
    depth = FIFO_DEPTH.get(model.name)
    if depth is None:
        return None
    return [
        u64(6252, 0),
        u64(8970, depth, discrete("u64", depth)),
        i32(4625, 10159, discrete("i32", 10252, 10159)),
        u64(6253, 0),
        u64(8971, depth, discrete("u64", depth)),
        i32(5203, 10097, discrete("i32", 10097, 10158, 10381)),
        i32(8754, 12547, WAIT_MODE),
        f64(8880, 0.001, WAIT_TIME),
        i32(8881, 12547, WAIT_MODE),
        f64(8882, 0.001, WAIT_TIME),
    ]
