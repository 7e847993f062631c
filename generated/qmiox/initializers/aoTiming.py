"""Column 4, AO timing, on the eight models with analog output: the timing head by engine, the
sample clock, the start and pause triggers, then the AO timing expert's own entries. Per model:
the ranges of the trigger types (narrow on PCI-Z890), of the couplings (10050 only on the
" drk" models) and of 4864 (without 12522 on PXIe-Z866)."""
from .aoDevice import BUFFER_SIZE
from .entries import discrete, i32, string, string_list, u32, u64
from .timing import head, pause_trigger, sample_clock, start_trigger

COLUMN = 4
NAME = "AOTiming"
TITLE = "AO timing"


def cell(model):
    if model.name not in BUFFER_SIZE:
        return None
    if model.name == "PCI-Z890":
        start_types = discrete("i32", 10150, 10230)
        pause_types = discrete("i32", 10152, 10230)
    else:
        start_types = discrete("i32", 10099, 10103, 10150, 10230)
        pause_types = discrete("i32", 10101, 10103, 10152, 10230)
    if model.engine == " zor":
        coupling = discrete("i32", 10045, 10050)
    else:
        coupling = discrete("i32", 10050)
    if model.name == "PXIe-Z866":
        acquisition = discrete("i32", 10178, 10123)
    else:
        acquisition = discrete("i32", 10178, 10123, 12522)
    return head(model) + sample_clock(model) + start_trigger(start_types, coupling, "PFI6") + \
        pause_trigger(pause_types, coupling) + [
            i32(4864, 10123, acquisition),
            u64(4880, 1000),
            i32(4935, 10390, discrete("i32", 10388, 10390)),
            string(6226, "ao/SampleClockTimebase"),
            string_list(5731),
            u32(8608, 0),
            u64(8981, 0),
            u32(12540, 0),
        ]
