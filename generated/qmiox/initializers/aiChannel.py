"""Column 2, AI channel: the same 42 entries on every model, with the input ranges, the filter,
the resolution, the justification, the transfer conditions, the FIFO threshold maximum (that of
8970 in the AI device column) and the internal channels of 8600 by model. Beside the table, the
two special AI-channel initializers, chosen by the channel's descriptor. 10748 stays in the
cells, though no expert holds it. Each row has a 6124 description of its own, writable data that
the library completes at load (its maximum becomes +infinity)."""
from .entries import DBL_MAX, FULL, continuous, discrete, f64, i32, string, u32
from .models import MODELS, named

COLUMN = 2
NAME = "AIChannel"
TITLE = "AI channel"


def by_name(*groups):
    """{model name: value} from (model names, value) pairs; every model once."""
    table = {}
    for names, value in groups:
        for model in named(*names):
            assert model.name not in table, model
            table[model.name] = value
    assert len(table) == len(MODELS)
    return table


def by_generation(older, pell, np, np2):
    """The value of the " yld" and " ylp" models, the "pell", the "  np" and the " np2" models."""
    values = {" yld": older, " ylp": older, "pell": pell, "  np": np, " np2": np2}
    return lambda model: values[model.generation]


INPUT_LOWER = by_generation(-10, -10, -5, -10)
INPUT_UPPER = by_generation(10, 10, 5, 10)
RANGE_MINIMA = by_generation((-50, -20, -10, -5, -2, -1, -0.5, -0.2), (-10, -5, -2.5, -1.25),
                             (-5,), (-10, -5, -2, -1))
RANGE_MAXIMA = by_generation((0.2, 0.5, 1, 2, 5, 10, 20, 50), (1.25, 2.5, 5, 10), (5,),
                             (1, 2, 5, 10))
LIMIT_LOWER = by_generation(-42, -10, -5, -10)
LIMIT_UPPER = by_generation(42, 10, 5, 10)

TRANSFER_CONDITIONS = {
    " yld": (10241, 10236, 10237, 10238),
    " ylp": (10241, 10236, 10237, 10238, 12546),
    "pell": (10241, 10236, 10237, 10238, 12546),
    "  np": (10241, 10236, 10237, 10238, 12577),
    " np2": (10241, 10236, 10237, 10238, 12577),
}

# 6147: (default, range)
CUTOFF = by_name(
    (("PCI-Z840", "PXI-Z840"), (50000, discrete("f64", 50000, 500000))),
    (("PCI-Z850", "PXI-Z850"), (100000, discrete("f64", 100000))),
    (("PCI-Z820", "PCI-Z822", "PCI-Z862", "PCI-Z864", "PCI-Z872", "PCI-Z874", "PCI-Z880",
      "PCI-Z890", "PXI-Z862", "PXI-Z864", "PXI-Z872", "PXI-Z874", "PXI-Z880", "PXIe-Z866"),
     (0, FULL)),
)

RESOLUTION = by_name(
    (("PCI-Z820", "PCI-Z822", "PCI-Z840", "PXI-Z840"), 12),
    (("PCI-Z872", "PCI-Z874", "PXI-Z872", "PXI-Z874"), 14),
    (("PCI-Z850", "PXI-Z850", "PCI-Z862", "PCI-Z864", "PXI-Z862", "PXI-Z864", "PCI-Z880",
      "PXI-Z880", "PCI-Z890", "PXIe-Z866"), 16),
)

JUSTIFICATION = by_name(
    (("PCI-Z872", "PCI-Z874", "PXI-Z872", "PXI-Z874"), 10209),
    (("PCI-Z820", "PCI-Z822", "PCI-Z840", "PCI-Z850", "PCI-Z862", "PCI-Z864", "PCI-Z880",
      "PCI-Z890", "PXI-Z840", "PXI-Z850", "PXI-Z862", "PXI-Z864", "PXI-Z880", "PXIe-Z866"),
     10279),
)

THRESHOLD_MAXIMUM = by_name(
    (("PCI-Z820", "PCI-Z822"), 8192),
    (("PCI-Z840", "PCI-Z850", "PXI-Z840", "PXI-Z850",
      "PCI-Z864", "PCI-Z874", "PXI-Z864", "PXI-Z874"), 33554432),
    (("PCI-Z862", "PCI-Z872", "PXI-Z862", "PXI-Z872"), 16777216),
    (("PCI-Z880", "PXI-Z880"), 2040),
    (("PCI-Z890",), 8190),
    (("PXIe-Z866",), 16382),
)

# The internal channels of 8600, in order.
TERMINALS_A = ("_external_channel", "_aognd_vs_aognd", "_aognd_vs_aignd", "_ao0_vs_aognd",
               "_ao1_vs_aognd", "_calref_vs_calref", "_calref_vs_aignd", "_ao0_vs_calref",
               "_ao1_vs_calref")
TERMINALS_B = ("_external_channel", "_aignd_vs_aignd", "_calref_vs_aignd", "_calSrcMid_vs_aignd",
               "_calSrcHi_vs_aignd", "_calref_vs_calSrcHi", "_calSrcMid_vs_calSrcHi",
               "_calSrcHi_vs_calSrcHi", "_aignd_vs_calSrcHi")
TERMINALS_C = ("_external_channel", "_aignd_vs_aignd", "_calref_vs_aignd", "_calSrcHi_vs_aignd",
               "_calref_vs_calSrcHi", "_calSrcHi_vs_calSrcHi", "_aignd_vs_calSrcHi")
TERMINALS_D = ("_external_channel", "_aignd_vs_aignd", "_calref_vs_aignd", "_calSrcHi_vs_aignd",
               "_aignd_vs_calSrcHi", "_calref_vs_calSrcHi", "_calSrcHi_vs_calSrcHi",
               "_aoX_vs_aognd")
TERMINALS_E = ("_external_channel", "_aignd_vs_aignd", "_calref_vs_aignd", "_calSrcHi_vs_aignd",
               "_calSrcMid_vs_aignd", "_aignd_vs_calSrcHi", "_calref_vs_calSrcHi",
               "_ao0_vs_aognd", "_ao1_vs_aognd")
TERMINALS = by_name(
    (("PCI-Z820", "PCI-Z822", "PCI-Z840", "PCI-Z850", "PXI-Z840", "PXI-Z850"), TERMINALS_A),
    (("PCI-Z862", "PCI-Z864", "PCI-Z872", "PCI-Z874",
      "PXI-Z862", "PXI-Z864", "PXI-Z872", "PXI-Z874"), TERMINALS_B),
    (("PCI-Z880", "PXI-Z880"), TERMINALS_C),
    (("PCI-Z890",), TERMINALS_D),
    (("PXIe-Z866",), TERMINALS_E),
)


def bridge_resistance_range(model):
    """The row's own 6124 description: the library sets its maximum to +infinity at load."""
    return continuous("f64", 1e-7, DBL_MAX,
                      name="k%sAIChannel6124Range" % model.name.replace("-", ""))


def cell(model):
    cutoff, cutoff_range = CUTOFF[model.name]
    resolution = RESOLUTION[model.name]
    justification = JUSTIFICATION[model.name]
    return [
        string(6431, ""),
        i32(5984, 10230, discrete("i32", 10230)),
        string(6438, ""),
        i32(6271, 10100, discrete("i32", 10100)),
        # input range
        f64(6110, INPUT_LOWER(model), FULL),
        f64(6109, INPUT_UPPER(model), FULL),
        i32(4244, 10348, discrete("i32", 10348)),
        f64(6166, INPUT_LOWER(model), discrete("f64", *RANGE_MINIMA(model))),
        f64(6165, INPUT_UPPER(model), discrete("f64", *RANGE_MAXIMA(model))),
        f64(8901, LIMIT_LOWER(model), discrete("f64", LIMIT_LOWER(model))),
        f64(8902, LIMIT_UPPER(model), discrete("f64", LIMIT_UPPER(model))),
        u32(104, 0, discrete("u32", 0)),
        # filter: the " ylp" models give the enable no range
        u32(6146, 0, None if model.generation == " ylp" else discrete("u32", 0)),
        f64(6147, cutoff, cutoff_range),
        i32(5988, 10109, discrete("i32", 10109)),
        f64(5989, resolution, discrete("f64", resolution)),
        u32(8922, 16, discrete("u32", 16)),
        i32(80, justification, discrete("i32", justification)),
        i32(6177, 10264, discrete("i32", 10054, 10204, 10264)),
        u32(6284, 0, discrete("u32", 0)),
        i32(6283, 10241, discrete("i32", *TRANSFER_CONDITIONS[model.generation])),
        u32(6392, 0),
        u32(10748, 0),
        u32(8586, 1),
        f64(8552, 0, FULL),
        u32(9048, 1),
        u32(8972, 256, continuous("u32", 6, THRESHOLD_MAXIMUM[model.name])),
        f64(6430, 0, FULL),
        # terminal
        string(8600, "_external_channel", discrete("string", *TERMINALS[model.name])),
        # excitation and bridge
        i32(6132, 10167, discrete("i32", 10167)),
        f64(6133, 0, FULL),
        u32(6134, 10322),
        f64(6275, 0, FULL),
        u32(2434, 10183),
        u32(135, 10228),
        u32(148, 0, discrete("u32", 0)),
        i32(8661, 12513, discrete("i32", 12513)),
        i32(10681, 10348, discrete("i32", 10348)),
        u32(6140, 0),
        f64(6124, 350, bridge_resistance_range(model)),
        u32(6273, 2),
        i32(6139, 10050, discrete("i32", 10050)),
    ]


USAGE_TYPES = discrete("i32", 10134, 10278, 10300, 10301, 10302, 10303, 10322, 10323, 14835)


def special(terminal_configuration, couplings):
    return [
        i32(1685, 10322, USAGE_TYPES),
        i32(4247, terminal_configuration, discrete("i32", terminal_configuration)),
        i32(6385, 10442, discrete("i32", 10442)),
        string(6436, "", discrete("string", "")),
        i32(100, 10050, discrete("i32", *couplings)),
        i32(7506, 11456, discrete("i32", 11456)),
        string(6432, "", discrete("string", "")),
        f64(6168, 1, FULL),
    ]


# The special initializers, by the variant of the descriptors they serve.
EXTRA_CELLS = [
    ("initSpecialAIChannelAttributesVariant3", special(12529, (10045, 10050))),
    ("initSpecialAIChannelAttributesVariant1", special(10106, (10050,))),
]
