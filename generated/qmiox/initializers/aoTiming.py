"""Column 4, AO timing, on the eight models with analog output: the " zor" models start with the
master timebase (4931, 5269, 4869) and the timebase export route (5719), the " drk" models with
the reference clock (4886, 4885) and its export route (8814); 46 shared entries follow in the
same order, with per-model ranges of 6379, the trigger types, the couplings and 4864, and the
timebase name 4872 by engine."""
from .aiTiming import head
from .aoDevice import BUFFER_SIZE
from .entries import (DBL_MIN, FULL, continuous, discrete, f64, i32, string, string_list, u32,
                      u64)

COLUMN = 4
NAME = "AOTiming"
TITLE = "AO timing"

EDGE = discrete("i32", 10280, 10171)
WINDOW_CONDITION_1 = discrete("i32", 10163, 10208)
WINDOW_CONDITION_2 = discrete("i32", 10199, 10251)


def cell(model):
    if model.name not in BUFFER_SIZE:
        return None
    older = model.engine == " zor"
    if model.name == "PCI-Z890":
        start_types = discrete("i32", 10150, 10230)
        pause_types = discrete("i32", 10152, 10230)
    else:
        start_types = discrete("i32", 10099, 10103, 10150, 10230)
        pause_types = discrete("i32", 10101, 10103, 10152, 10230)
    coupling = discrete("i32", 10045, 10050) if older else discrete("i32", 10050)
    if model.name == "PXIe-Z866":
        acquisition = discrete("i32", 10178, 10123)
    else:
        acquisition = discrete("i32", 10178, 10123, 12522)
    return head(model) + [
        u32(6379, 20000, continuous("u32", 2, 16777216 if older else 4294967295)),
        f64(4867, 20000000, continuous("f64", DBL_MIN, 20000000)),
        string(4872, "MasterTimebase" if older else "20MHzTimebase"),
        i32(6380, 10280, EDGE),
        i32(4865, 10280, EDGE),
        u32(8941, 100),
        u32(8942, 0),
        i32(8943, 12523, discrete("i32", 12523, 12524)),
        f64(4932, 1000, continuous("f64", DBL_MIN, 10000000)),
        # start trigger; its type is a plain integer attribute
        i32(5011, 10230, start_types),
        f64(6230, 2, FULL),
        i32(6344, 10304, discrete("i32", 10286, 10364, 10304)),
        string(5127, "PFI6"),
        i32(5124, 10280, EDGE),
        string_list(1412),
        string(5016, "PFI0"),
        i32(5015, 10280, EDGE),
        f64(5014, 0, FULL),
        f64(5013, 0, FULL),
        i32(8755, 10050, coupling),
        string(5120, "PFI0"),
        i32(5121, 10163, WINDOW_CONDITION_1),
        f64(5123, 0, FULL),
        f64(5122, 0, FULL),
        i32(8756, 10050, coupling),
        # pause trigger; its type is a plain integer attribute too
        i32(4966, 10230, pause_types),
        string(4985, "PFI1"),
        i32(4992, 10192, discrete("i32", 10192, 10214)),
        string(4976, "PFI0"),
        i32(4977, 10093, discrete("i32", 10093, 10107)),
        f64(4969, 0, FULL),
        f64(4968, 0, FULL),
        i32(8758, 10050, coupling),
        string(4979, "PFI0"),
        i32(4980, 10199, WINDOW_CONDITION_2),
        f64(4982, 0, FULL),
        f64(4981, 0, FULL),
        i32(8759, 10050, coupling),
        # the AO timing expert's own and the sample-clock timebase route
        i32(4864, 10123, acquisition),
        u64(4880, 1000),
        i32(4935, 10390, discrete("i32", 10388, 10390)),
        string(6226, "ao/SampleClockTimebase"),
        string_list(5731),
        u32(8608, 0),
        u64(8981, 0),
        u32(12540, 0),
    ]
