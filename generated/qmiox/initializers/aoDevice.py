"""Column 3, AO device: the same five entries on the eight models with analog output; only 8971
differs by model, its default and its range maximum both the AO buffer size of the model's AO
record. 10730 to 10733 are not in the cell: the AO device expert sets them itself."""
from .entries import continuous, discrete, f64, i32, u64
from .models import named

COLUMN = 3
NAME = "AODevice"
TITLE = "AO device"

BUFFER_SIZE = {}
for models, size in [
    (named("PCI-Z820", "PCI-Z822"), 2048),
    (named("PCI-Z840", "PCI-Z850", "PXI-Z840", "PXI-Z850"), 33554432),
    (named("PCI-Z890", "PXIe-Z866"), 8191),
]:
    for model in models:
        BUFFER_SIZE[model.name] = size


def cell(model):
    size = BUFFER_SIZE.get(model.name)
    if size is None:
        return None
    return [
        u64(6253, 0),
        u64(8971, size, continuous("u64", 0, size)),
        i32(8881, 12547, discrete("i32", 12524, 12525, 12547)),
        f64(8882, 0.001, continuous("f64", 0.0, 4294967.295)),
        i32(5203, 10097, discrete("i32", 10097, 10158, 10381)),
    ]
