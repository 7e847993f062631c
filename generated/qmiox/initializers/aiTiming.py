"""Column 1, AI timing: the " zor" models start with the master timebase (4931, 5269, 4869) and
the timebase export route (5719), the " drk" models with the reference clock (4886, 4885) and
its export route (8814); the shared entries follow in the same order on every model, with the
per-model ranges of 6379, 5189, the trigger types and couplings, the timebase name 4872 and the
default of 10592."""
from .entries import (DBL_MIN, FULL, continuous, discrete, f64, i32, string, string_list, u32,
                      u64)
from .models import named

COLUMN = 1
NAME = "AITiming"
TITLE = "AI timing"

EDGE = discrete("i32", 10280, 10171)
WINDOW_CONDITION = discrete("i32", 10163, 10208)
ALL_TRIGGERS = set(m.name for m in named("PCI-Z880", "PXI-Z880", "PCI-Z890"))
NO_PAUSE_TRIGGER = set(m.name for m in named("PCI-Z890", "PXIe-Z866"))
TWO_PAUSE_TRIGGERS = set(m.name for m in named("PCI-Z880", "PXI-Z880"))
COUPLING_CHOICE = (" yld", " ylp")
DEFAULT_10592 = {"PCI-Z820": 3, "PCI-Z822": 3, "PCI-Z840": 2, "PXI-Z840": 2}


def head(model):
    if model.engine == " zor":
        return [
            string(4931, "20MHzTimebase"),
            f64(5269, 20000000, continuous("f64", 0, 20000000)),
            u32(4869, 1, discrete("u32", 1, 200)),
            string_list(5719),
        ]
    return [
        string(4886, "None"),
        f64(4885, 10000000, discrete("f64", 10000000, 20000000)),
        string_list(8814),
    ]


def analog_part(source, condition, first, second, coupling_id, coupling):
    """An analog part of a trigger: its source, its slope, active level or window condition as
    (id, default, valid values), its two doubles (0, full range) and its coupling."""
    condition_id, condition_default, condition_values = condition
    return [
        string(source, "PFI0"),
        i32(condition_id, condition_default, condition_values),
        f64(first, 0, FULL),
        f64(second, 0, FULL),
        i32(coupling_id, 10050, coupling),
    ]


def cell(model):
    older = model.engine == " zor"
    divisor_limit = continuous("u32", 2, 16777216 if older else 4294967295)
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
    timing = [
        u32(6379, 20000, divisor_limit),
        f64(4867, 20000000, continuous("f64", DBL_MIN, 20000000)),
        string(4872, "MasterTimebase" if older else "20MHzTimebase"),
        i32(6380, 10280, EDGE),
        i32(4865, 10280, EDGE),
        u32(8941, 100),
        u32(8942, 0),
        i32(8943, 12523, discrete("i32", 12523, 12524)),
        f64(4932, 1000, continuous("f64", DBL_MIN, 10000000)),
        f64(8904, 10000000, continuous("f64", DBL_MIN, 10000000)),
    ]
    start_trigger = [
        i32(5011, 10230, trigger_types),
        f64(6230, 2, FULL),
        i32(6344, 10304, discrete("i32", 10286, 10364, 10304)),
        string(5127, "PFI0"),
        i32(5124, 10280, EDGE),
        string_list(1412),
    ]
    start_trigger += analog_part(5016, (5015, 10280, EDGE), 5014, 5013, 8755, coupling)
    start_trigger += analog_part(5120, (5121, 10163, WINDOW_CONDITION), 5123, 5122, 8756, coupling)
    reference_trigger = [
        i32(5145, 10230, trigger_types),
        u32(5189, 2, divisor_limit),
        string(5172, "PFI1"),
        i32(5168, 10280, EDGE),
        string_list(1424),
    ]
    reference_trigger += analog_part(5156, (5155, 10280, EDGE), 5154, 5153, 8757, coupling)
    reference_trigger += analog_part(5158, (5159, 10163, WINDOW_CONDITION), 5161, 5160, 6231,
                                     coupling)
    pause_trigger = [
        i32(4966, 10230, pause_types),
        string(4985, "PFI1"),
        i32(4992, 10192, discrete("i32", 10192, 10214)),
    ]
    pause_trigger += analog_part(4976, (4977, 10093, discrete("i32", 10093, 10107)), 4969, 4968,
                                 8758, coupling)
    pause_trigger += analog_part(4979, (4980, 10199, discrete("i32", 10199, 10251)), 4982, 4981,
                                 8759, coupling)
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
    return head(model) + timing + start_trigger + reference_trigger + pause_trigger + own
