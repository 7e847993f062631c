"""Column 1, AI timing: the timing head by engine (see timing.py), then the shared entries in
the same order on every model, with the per-model ranges of 6379, 5189, the trigger types and
couplings, the timebase name 4872 and the default of 10592."""
from .entries import DBL_MIN, continuous, discrete, f64, i32, string, string_list, u32, u64
from .models import named
from .timing import (EDGE, WINDOW_CONDITION, analog_part, divisor_limit, head, pause_trigger,
                     sample_clock, start_trigger)

COLUMN = 1
NAME = "AITiming"
TITLE = "AI timing"

ALL_TRIGGERS = set(m.name for m in named("PCI-Z880", "PXI-Z880", "PCI-Z890"))
NO_PAUSE_TRIGGER = set(m.name for m in named("PCI-Z890", "PXIe-Z866"))
TWO_PAUSE_TRIGGERS = set(m.name for m in named("PCI-Z880", "PXI-Z880"))
COUPLING_CHOICE = (" yld", " ylp")
DEFAULT_10592 = {"PCI-Z820": 3, "PCI-Z822": 3, "PCI-Z840": 2, "PXI-Z840": 2}


def cell(model):
    if model.name in ALL_TRIGGERS:
        trigger_types = discrete("i32", 10150, 10230)
    else:
        trigger_types = discrete("i32", 10099, 10103, 10150, 10230)
    if model.name in NO_PAUSE_TRIGGER:
        pause_types = discrete("i32", 10230)
    elif model.name in TWO_PAUSE_TRIGGERS:
        pause_types = discrete("i32", 10152, 10230)
    else:
        pause_types = discrete("i32", 10101, 10103, 10152, 10230)
    if model.generation in COUPLING_CHOICE:
        coupling = discrete("i32", 10045, 10050)
    else:
        coupling = discrete("i32", 10050)
    timing = sample_clock(model) + [
        f64(8904, 10000000, continuous("f64", DBL_MIN, 10000000)),
    ]
    reference_trigger = [
        i32(5145, 10230, trigger_types),
        u32(5189, 2, divisor_limit(model)),
        string(5172, "PFI1"),
        i32(5168, 10280, EDGE),
        string_list(1424),
    ]
    reference_trigger += analog_part(5156, (5155, 10280, EDGE), 5154, 5153, 8757, coupling)
    reference_trigger += analog_part(5158, (5159, 10163, WINDOW_CONDITION), 5161, 5160, 6231,
                                     coupling)
    # the AI timing expert's own and the sample-clock timebase route
    own = [
        i32(10911, 14831, discrete("i32", 14831, 14832)),
        i32(10910, 14831, discrete("i32", 14831, 14832)),
        i32(4864, 10123, discrete("i32", 10178, 10123, 12522)),
        u64(4880, 1000),
        i32(4935, 10390, discrete("i32", 10388, 10390)),
        string(6226, "ai/SampleClockTimebase"),
        i32(6251, 10265, discrete("i32", 10265)),
        string_list(5731),
        u32(10592, DEFAULT_10592.get(model.name, 0)),
        u32(8784, 4294967295),
        i32(8783, 12530, discrete("i32", 12530, 12487)),
        f64(9556, 0, continuous("f64", 0, 1000000)),
        u64(8980, 0),
    ]
    return (head(model) + timing + start_trigger(trigger_types, coupling, "PFI0") +
            reference_trigger + pause_trigger(pause_types, coupling) + own)
