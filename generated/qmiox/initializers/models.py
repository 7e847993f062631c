"""The 18 rows of the initializer table, in the order of the device model table."""


class Model:
    def __init__(self, name, product_id, engine, generation):
        self.name = name              # "PCI-Z820"
        self.product_id = product_id
        self.engine = engine          # timing-engine tag: " zor" or " drk"
        self.generation = generation  # generation tag: " yld", " ylp", "pell", "  np", " np2"

    def cell_name(self, column_name):
        """init, bus and model number without the dash, the column, Attributes."""
        return "init%s%sAttributes" % (self.name.replace("-", ""), column_name)

    def __repr__(self):
        return self.name


MODELS = [
    Model("PCI-Z820", 0x5A10, " zor", " yld"),
    Model("PCI-Z822", 0x5A11, " zor", " yld"),
    Model("PCI-Z840", 0x5A20, " zor", " ylp"),
    Model("PCI-Z850", 0x5A21, " zor", " ylp"),
    Model("PCI-Z862", 0x5A30, " zor", "pell"),
    Model("PCI-Z864", 0x5A31, " zor", "pell"),
    Model("PCI-Z872", 0x5A32, " zor", "pell"),
    Model("PCI-Z874", 0x5A33, " zor", "pell"),
    Model("PCI-Z880", 0x5A40, " zor", "  np"),
    Model("PCI-Z890", 0x5A50, " drk", " np2"),
    Model("PXI-Z840", 0x5B20, " zor", " ylp"),
    Model("PXI-Z850", 0x5B21, " zor", " ylp"),
    Model("PXI-Z862", 0x5B30, " zor", "pell"),
    Model("PXI-Z864", 0x5B31, " zor", "pell"),
    Model("PXI-Z872", 0x5B32, " zor", "pell"),
    Model("PXI-Z874", 0x5B33, " zor", "pell"),
    Model("PXI-Z880", 0x5B40, " zor", "  np"),
    Model("PXIe-Z866", 0x5C60, " drk", " np2"),
]

BY_NAME = {model.name: model for model in MODELS}


def named(*names):
    """The models of those names; an unknown name is an error."""
    return [BY_NAME[name] for name in names]
