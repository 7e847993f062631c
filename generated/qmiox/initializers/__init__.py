"""The data of the per-model initializer cells, one module per column (see the generator)."""

# The column modules, in the order their output is written. A new column is a new module here.
COLUMN_MODULES = [
    "aiDevice",
    "aiTiming",
    "aiChannel",
    "aoDevice",
    "aoTiming",
    "aoChannel",
    "cdioDevice",
    "cdioTiming",
    "cdioChannel",
    "freqOut",
]
