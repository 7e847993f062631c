"""Entries and range descriptions of the initializer cells.

An entry is {attribute id, value kind, default, optional range}; the value kinds are u32, i32,
u64, f64, string and string list. Build entries with the functions below: u32(6379, 20000,
continuous("u32", 2, 16777216)), i32(4865, 10280, discrete("i32", 10280, 10171)),
string(4931, "20MHzTimebase"), string_list(5719). Discrete values keep the order given.
"""
import sys

DBL_MAX = sys.float_info.max
DBL_MIN = sys.float_info.min  # the smallest positive normal double

TYPES = ("i32", "u32", "u64", "f64", "string")

# The range kinds each value kind may carry; None is no range.
ALLOWED = {
    "u32": {None, ("discrete", "u32"), ("continuous", "u32")},
    "i32": {("discrete", "i32")},
    "u64": {None, ("discrete", "u64"), ("continuous", "u64")},
    "f64": {("discrete", "f64"), ("continuous", "f64")},
    "string": {None, ("discrete", "string")},
    "list": {None},
}

LIMITS = {"i32": (-2**31, 2**31 - 1), "u32": (0, 2**32 - 1), "u64": (0, 2**64 - 1)}


def _check_value(type_, value):
    if type_ in LIMITS:
        low, high = LIMITS[type_]
        assert isinstance(value, int) and low <= value <= high, (type_, value)
    elif type_ == "f64":
        assert isinstance(value, (int, float)), value
    elif type_ == "string":
        assert isinstance(value, str), value


class Range:
    """A range description. Equal descriptions are shared within a column; a named one is its own
    description, writable and reachable from the rest of the library (for a description that
    the library completes when it loads)."""

    def __init__(self, kind, type_, values, name=None):
        assert kind in ("discrete", "continuous") and type_ in TYPES, (kind, type_)
        assert kind == "discrete" or type_ in ("f64", "u32", "u64"), (kind, type_)
        for value in values:
            _check_value(type_, value)
        assert name is None or (name.startswith("k") and name.isidentifier()), name
        self.kind = kind
        self.type = type_
        self.values = tuple(float(v) for v in values) if type_ == "f64" else tuple(values)
        self.name = name

    def key(self):
        return (self.kind, self.type, self.values, self.name)


def discrete(type_, *values, name=None):
    assert values, "a discrete range lists at least one value"
    return Range("discrete", type_, values, name)


def continuous(type_, minimum, maximum, name=None):
    assert minimum <= maximum, (minimum, maximum)
    return Range("continuous", type_, (minimum, maximum), name)


# The full range of finite doubles.
FULL = continuous("f64", -DBL_MAX, DBL_MAX)


class Entry:
    def __init__(self, id_, kind, value, range_=None):
        assert isinstance(id_, int) and 0 < id_ < 2**32, id_
        shape = None if range_ is None else (range_.kind, range_.type)
        assert shape in ALLOWED[kind], (id_, kind, shape)
        if kind != "list":
            _check_value(kind, value)
        self.id = id_
        self.kind = kind
        self.value = float(value) if kind == "f64" else value
        self.range = range_

    def key(self):
        return (self.id, self.kind, self.value, None if self.range is None else self.range.key())


def u32(id_, value, range_=None):
    return Entry(id_, "u32", value, range_)


def i32(id_, value, range_):
    return Entry(id_, "i32", value, range_)


def u64(id_, value, range_=None):
    return Entry(id_, "u64", value, range_)


def f64(id_, value, range_):
    return Entry(id_, "f64", value, range_)


def string(id_, text, range_=None):
    return Entry(id_, "string", text, range_)


def string_list(id_):
    """A list that holds one empty string."""
    return Entry(id_, "list", None)
