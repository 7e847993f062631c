"""Entries that the AI and AO timing columns share: the head by timing engine (the master
timebase and its export route on " zor" models, the reference clock and its export route on
" drk" models), the sample clock with its timebase, the analog parts of the triggers, and the
start and pause triggers."""
from .entries import DBL_MIN, FULL, continuous, discrete, f64, i32, string, string_list, u32

EDGE = discrete("i32", 10280, 10171)
WINDOW_CONDITION = discrete("i32", 10163, 10208)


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


def divisor_limit(model):
    """The sample-clock counter: 24 bits on the " zor" engine, 32 on the " drk" one."""
    return continuous("u32", 2, 16777216 if model.engine == " zor" else 4294967295)


def sample_clock(model):
    older = model.engine == " zor"
    return [
        u32(6379, 20000, divisor_limit(model)),
        f64(4867, 20000000, continuous("f64", DBL_MIN, 20000000)),
        string(4872, "MasterTimebase" if older else "20MHzTimebase"),
        i32(6380, 10280, EDGE),
        i32(4865, 10280, EDGE),
        u32(8941, 100),
        u32(8942, 0),
        i32(8943, 12523, discrete("i32", 12523, 12524)),
        f64(4932, 1000, continuous("f64", DBL_MIN, 10000000)),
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


def start_trigger(trigger_types, coupling, source):
    """The trigger type is a plain integer attribute; source is that of the digital route."""
    return [
        i32(5011, 10230, trigger_types),
        f64(6230, 2, FULL),
        i32(6344, 10304, discrete("i32", 10286, 10364, 10304)),
        string(5127, source),
        i32(5124, 10280, EDGE),
        string_list(1412),
    ] + analog_part(5016, (5015, 10280, EDGE), 5014, 5013, 8755, coupling) + \
        analog_part(5120, (5121, 10163, WINDOW_CONDITION), 5123, 5122, 8756, coupling)


def pause_trigger(trigger_types, coupling):
    """The trigger type is a plain integer attribute."""
    return [
        i32(4966, 10230, trigger_types),
        string(4985, "PFI1"),
        i32(4992, 10192, discrete("i32", 10192, 10214)),
    ] + analog_part(4976, (4977, 10093, discrete("i32", 10093, 10107)), 4969, 4968, 8758,
                    coupling) + \
        analog_part(4979, (4980, 10199, discrete("i32", 10199, 10251)), 4982, 4981, 8759,
                    coupling)
