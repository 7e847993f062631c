"""Column 0, AI device: the same 13 entries on every model; only 8970 differs by model (its
default and its range maximum are equal). The AI device expert holds 6252, 8970, 8903, 4625,
8754, 8880 and 8985; the other six ids stay in the cell, as no expert holds them."""
from .entries import continuous, discrete, f64, i32, string_list, u32, u64
from .models import named

COLUMN = 0
NAME = "AIDevice"
TITLE = "AI device"

SAMPLE_LIMIT = {}
for models, limit in [
    (named("PCI-Z820", "PCI-Z822"), 8192),
    (named("PCI-Z840", "PCI-Z850", "PXI-Z840", "PXI-Z850",
           "PCI-Z864", "PCI-Z874", "PXI-Z864", "PXI-Z874"), 33554432),
    (named("PCI-Z862", "PCI-Z872", "PXI-Z862", "PXI-Z872"), 16777216),
    (named("PCI-Z880", "PXI-Z880"), 2040),
    (named("PCI-Z890"), 8190),
    (named("PXIe-Z866"), 16382),
]:
    for model in models:
        SAMPLE_LIMIT[model.name] = limit


def cell(model):
    limit = SAMPLE_LIMIT[model.name]
    return [
        u64(6252, 0),
        u32(10726, 0),
        string_list(10727),
        u32(10902, 0),
        string_list(10903),
        u32(10904, 0),
        string_list(10905),
        u64(8970, limit, continuous("u64", 0, limit)),
        u32(8903, 1, discrete("u32", 1)),
        i32(4625, 10159, discrete("i32", 10252, 10159)),
        i32(8754, 12524, discrete("i32", 12523, 12524, 12525, 12547)),
        f64(8880, 0.001, continuous("f64", 0.0, 4294967.295)),
        u32(8985, 0),
    ]
