#!/usr/bin/env python3
"""Writes the per-model initializer cells and the table that holds them.

Run: python3 makeModelAttributeInitializers.py [OUTPUT_FOLDER]
(it rewrites its output beside itself when no folder is given; the output is already in the
tree's clang-format style, so the committed files are exactly what it writes).

Input: the package initializers/ beside this script. models.py holds the 18 rows in the order
of the device model table (with their timing-engine and generation tags), entries.py the entry
and range builders (u32, i32, u64, f64, string, string_list; discrete, continuous, FULL,
DBL_MIN), and each column is one module listed in initializers/__init__.py (COLUMN_MODULES).
A column module defines
    COLUMN  the index into a row's initializers (tModelInitializerColumn), or None for a module
            whose cells the table does not hold
    NAME    the column's part of the cell names (init<bus><model><NAME>Attributes)
    TITLE   a few words for comments
and one or both of
    cell(model)  the list of entries of the model's cell in order, or None where the model has
                 no cell in the column
    EXTRA_CELLS  a list of (function name, entries) for named cells outside the table, such as
                 the cells that an expert calls directly.
Equal range descriptions are shared within a column. A range built with name="kSomething" is
its own description, writable and declared in the header, for a description that the library
completes when it loads.

Output: for each column module M, MInitializers.cpp (the module's range descriptions, its
entry lists, shared between models whose cells are equal, and its named cells, each a thin
function over initializeAttributes); modelAttributeInitializers.h (every named cell and named
range description); modelAttributeInitializerTable.cpp (the 18 rows, null where no column
module gives a cell).

To add a column: write initializers/<name>.py as above, add <name> to COLUMN_MODULES, rerun
the script and commit its whole output; nothing is written by hand. The CTest test
model_attribute_initializers_generated reruns the script into a temporary folder and fails
while the committed output differs from what it writes.
"""
import importlib
import math
import os
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # leaves no cache beside the data modules

from initializers import COLUMN_MODULES  # noqa: E402
from initializers.entries import DBL_MAX, DBL_MIN  # noqa: E402
from initializers.models import MODELS  # noqa: E402

COLUMN_COUNT = 12
PROVIDER = "nQEXP200::iAttributeProvider& provider"
STATUS = "nQSTAT100::tStatus2& status"
LIMIT = 100

C_TYPES = {"i32": "int32_t", "u32": "uint32_t", "u64": "uint64_t", "f64": "double",
           "string": "const char16_t*"}


def double_literal(value):
    if value == DBL_MAX:
        return "DBL_MAX"
    if value == -DBL_MAX:
        return "-DBL_MAX"
    if value == DBL_MIN:
        return "DBL_MIN"
    assert math.isfinite(value), value
    text = repr(float(value))
    assert float(text) == value
    return text


def string_literal(text):
    assert all(32 <= ord(c) < 127 and c not in '"\\' for c in text), text
    return 'u"%s"' % text


def literal(type_, value):
    if type_ == "f64":
        return double_literal(value)
    if type_ == "string":
        return string_literal(value)
    if type_ == "i32":
        return str(value) if value > -2**31 else "INT32_MIN"
    return "%s{%d}" % (C_TYPES[type_], value)


def value_literal(type_, value):
    """A listed value of a discrete range, as its array element."""
    if type_ in ("u32", "u64"):
        return "%du" % value if type_ == "u32" else "%dull" % value
    return literal(type_, value)


def function_head(name, suffix):
    """The signature of a cell, broken after the provider the way clang-format breaks it."""
    one_line = "void %s(%s, %s)%s" % (name, PROVIDER, STATUS, suffix)
    if len(one_line) <= LIMIT:
        return one_line
    indent = " " * len("void %s(" % name)
    return "void %s(%s,\n%s%s)%s" % (name, PROVIDER, indent, STATUS, suffix)


def numbered(lines, labels=None):
    """Each line with a trailing comment, aligned the way clang-format aligns them."""
    labels = labels or [str(n + 1) for n in range(len(lines))]
    width = max(len(line) for line in lines)
    out = ["%s  // %s" % (line.ljust(width), label) for line, label in zip(lines, labels)]
    assert all(len(line) <= LIMIT for line in out), out
    return out


class ColumnWriter:
    """The range descriptions and entry lists of one column module, shared where equal."""

    def __init__(self):
        self.ranges = {}  # key -> name
        self.shared_count = 0
        self.range_lines = []
        self.named_lines = []  # the named descriptions, outside the anonymous namespace
        self.named_declarations = []
        self.lists = {}   # entries key -> list name
        self.list_lines = []

    def range_name(self, range_):
        key = range_.key()
        if key in self.ranges:
            return self.ranges[key]
        if range_.name is None:
            name = "kRange%d" % self.shared_count
            self.shared_count += 1
        else:
            name = range_.name
        self.ranges[key] = name
        c_type = C_TYPES[range_.type]
        if range_.kind == "discrete":
            literals = [value_literal(range_.type, v) for v in range_.values]
            line = "constexpr %s k%sValues[] = {%s};" % (c_type, name[1:], ", ".join(literals))
            if len(line) > LIMIT:
                # One numbered value a line, as clang-format keeps them.
                line = "constexpr %s k%sValues[] = {\n%s\n};" % (
                    c_type, name[1:], "\n".join(numbered(["    %s," % v for v in literals])))
            self.range_lines.append(line)
            flyweight = "tDiscreteRangeFlyweight<%s>" % c_type
            body = "{k%sValues, %d}" % (name[1:], len(range_.values))
        else:
            low, high = (value_literal(range_.type, v) for v in range_.values)
            zero = value_literal(range_.type, 0)
            flyweight = "tContinuousRangeFlyweight<%s>" % c_type
            body = "{%s, %s, %s}" % (low, high, zero)
        if range_.name is None:
            self.range_lines.append("constexpr %s %s%s;" % (flyweight, name, body))
        else:
            self.named_lines.append("nQEXP200::%s %s%s;" % (flyweight, name, body))
            self.named_declarations.append("extern nQEXP200::%s %s;" % (flyweight, name))
        return name

    def entry_line(self, entry):
        if entry.kind == "list":
            value = "tEmptyStringList{}"
        else:
            value = literal(entry.kind, entry.value)
        parts = [str(entry.id), value]
        if entry.range is not None:
            parts.append("&" + self.range_name(entry.range))
        return "    {%s}," % ", ".join(parts)

    def list_name(self, base, label, entries, users):
        key = tuple(e.key() for e in entries)
        if key in self.lists:
            name = self.lists[key]
            users[name].append(label)
            return name
        name = "k%sEntries" % base
        self.lists[key] = name
        users[name] = [label]
        # Numbered as the entries of the cell; the comments keep one entry per line.
        lines = numbered([self.entry_line(e) for e in entries])
        self.list_lines.append((name, lines))
        return name


def write_column(module, out_dir, declarations, table):
    writer = ColumnWriter()
    users = {}
    cells = []  # (function name, list name)
    cell = getattr(module, "cell", lambda model: None)
    for row, model in enumerate(MODELS):
        entries = cell(model)
        if entries is None:
            continue
        assert entries, (module.NAME, model)
        ids = [e.id for e in entries]
        assert len(ids) == len(set(ids)), (module.NAME, model, "an id listed twice")
        function = model.cell_name(module.NAME)
        cells.append((function, writer.list_name(model.name.replace("-", ""), model.name,
                                                 entries, users)))
        if module.COLUMN is not None:
            assert table[row][module.COLUMN] is None, (module.NAME, model)
            table[row][module.COLUMN] = function
    for function, entries in getattr(module, "EXTRA_CELLS", []):
        cells.append((function, writer.list_name(function[0].upper() + function[1:], function,
                                                 entries, users)))
    declarations.append((module.TITLE, [function_head(function, ";") for function, _ in cells]
                         + writer.named_declarations))

    path = os.path.join(out_dir, "%sInitializers.cpp" % module.__name__.split(".")[-1])
    with open(path, "w") as out:
        out.write("// Generated by makeModelAttributeInitializers.py from initializers/%s.py; "
                  "do not\n// edit.\n" % module.__name__.split(".")[-1])
        out.write("//\n// The %s cells.\n" % module.TITLE)
        out.write("#include <cfloat>\n#include <cstdint>\n\n"
                  '#include "qmiox/tAttributeInitializerEntry.h"\n'
                  '#include "qmiox/tModelAttributeInitializerTable.h"\n\n'
                  "namespace nQVELX100 {\nnamespace {\n\n"
                  "using nQEXP200::tContinuousRangeFlyweight;\n"
                  "using nQEXP200::tDiscreteRangeFlyweight;\n\n")
        out.write("// Range descriptions; cells that describe a range alike share it.\n")
        out.write("\n".join(writer.range_lines) + "\n")
        if writer.named_lines:
            out.write("\n}  // namespace\n\n// Range descriptions of their own.\n")
            out.write("\n".join(writer.named_lines) + "\n\nnamespace {\n")
        for name, lines in writer.list_lines:
            sharers = users[name]
            title = sharers[0]
            if len(sharers) > 1:
                title += "; also %s" % ", ".join(sharers[1:])
            # Wrapped the way clang-format wraps a long comment.
            out.write("\n" + "\n".join(textwrap.wrap(title, LIMIT, initial_indent="// ",
                                                     subsequent_indent="// ")))
            out.write("\nconstexpr tAttributeInitializerEntry %s[] = {\n" % name)
            out.write("\n".join(lines) + "\n};\n")
        out.write("\n}  // namespace\n")
        for function, list_name in cells:
            out.write("\n%s\n    initializeAttributes(%s, provider, status);\n}\n" % (
                function_head(function, " {"), list_name))
        out.write("\n}  // namespace nQVELX100\n")


def write_header(out_dir, declarations):
    with open(os.path.join(out_dir, "modelAttributeInitializers.h"), "w") as out:
        out.write("// Generated by makeModelAttributeInitializers.py; do not edit.\n//\n"
                  "// The named initializer cells, by column. Each gives the attributes that the "
                  "provider\n// holds their model's defaults and ranges.\n"
                  "#pragma once\n\n"
                  '#include "qexp/iAttributeProvider.h"\n'
                  '#include "qexp/tContinuousRangeFlyweight.h"\n'
                  '#include "qexp/tDiscreteRangeFlyweight.h"\n'
                  '#include "qstat/tStatus2.h"\n\n'
                  "namespace nQVELX100 {\n")
        for title, lines in declarations:
            out.write("\n// %s\n" % title)
            for line in lines:
                out.write(line + "\n")
        out.write("\n}  // namespace nQVELX100\n")


def write_table(out_dir, table):
    with open(os.path.join(out_dir, "modelAttributeInitializerTable.cpp"), "w") as out:
        out.write("// Generated by makeModelAttributeInitializers.py; do not edit.\n"
                  '#include "qmiox/tModelAttributeInitializerTable.h"\n\n'
                  "namespace nQVELX100 {\n\n"
                  "const tModelAttributeInitializerRecord kModelAttributeInitializerTable[18] = {\n")
        for model, row in zip(MODELS, table):
            out.write("    // %s\n    {0x%04X,\n     {\n" % (model.name, model.product_id))
            lines = ["         %s," % (function or "nullptr") for function in row]
            out.write("\n".join(numbered(lines, [str(c) for c in range(len(row))])) + "\n")
            out.write("     }},\n")
        out.write("};\n\n}  // namespace nQVELX100\n")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else HERE
    os.makedirs(out_dir, exist_ok=True)
    assert len(MODELS) == 18
    table = [[None] * COLUMN_COUNT for _ in MODELS]
    declarations = []
    for name in COLUMN_MODULES:
        module = importlib.import_module("initializers." + name)
        write_column(module, out_dir, declarations, table)
    for row in table:
        assert row[6] is None and row[7] is None and row[8] is None
    write_header(out_dir, declarations)
    write_table(out_dir, table)


if __name__ == "__main__":
    main()
