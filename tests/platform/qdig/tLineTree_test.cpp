// The line tree on a device whose capabilities know its lines: names of lines the device does
// not have are refused with the name in the report, and a whole port stands for the lines of
// it the device has.
#include "qdig/tLineTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qdig/tDigDeviceCapabilities.h"
#include "qstat/reportables.h"
#include "support/reportItemText.h"
#include "support/tStandInFixture.h"

namespace {

// Port 0 with lines 0 to 3, and port 2 whose lines are hardware port 1, lines 8 to 15.
class tFourLineCapabilities : public nQDIGX100::tDigDeviceCapabilities {
  public:
    bool resolveLine(uint32_t& port, uint32_t& line) const override {
        if (port == 0) return line <= 3;
        if (port != 2) return false;
        port = 1;
        line += 8;
        return true;
    }
};

struct tAddCase {
    const char* what;
    std::vector<std::u16string> names;
    int32_t code;
    std::u16string reported;                           // report item 30 of a refusal
    std::vector<std::pair<uint32_t, uint32_t>> added;  // (port, line) in the tree's order
};

// (port, line) of every line of the tree, in its order.
std::vector<std::pair<uint32_t, uint32_t>> linesOf(const nQDIGX100::tLineTree& tree) {
    std::vector<std::pair<uint32_t, uint32_t>> found;
    for (const nQDIGX100::tSubdeviceNode& port : tree)
        for (const auto& line : port.getLines())
            found.emplace_back(port.getPortNumber(), line->getLineNumber());
    return found;
}

// The stand-in fixture counts the library's objects at its end: trees and capabilities are
// the tests' own locals.
class LineTreeOnAKnownDevice : public nQVELRU_TEST::tStandInFixture {};

TEST_F(LineTreeOnAKnownDevice, RefusesLinesTheDeviceDoesNotHaveNamingThem) {
    const tAddCase cases[] = {
        {"a line it has", {u"Dev1/port0/line2"}, 0, u"", {{0, 2}}},
        {"a line past its port", {u"Dev1/port0/line6"}, -50150, u"Dev1/port0/line6", {}},
        {"a range running past the port", {u"Dev1/port0/line2:5"}, -50150, u"Dev1/port0/line4", {}},
        {"a port it does not have", {u"port1/line0"}, -50150, u"port1/line0", {}},
        {"a refused second name adds nothing of the first",
         {u"Dev1/port0/line0", u"Dev1/port0/line7"},
         -50150,
         u"Dev1/port0/line7",
         {}},
        {"a whole port is the lines it has",
         {u"Dev1/port0"},
         0,
         u"",
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"a renumbered whole port",
         {u"Dev1/port2"},
         0,
         u"",
         {{1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}, {1, 15}}},
        {"a whole port with none of its lines", {u"Dev1/port5"}, -50150, u"Dev1/port5", {}},
    };
    const tFourLineCapabilities capabilities;
    for (const tAddCase& c : cases) {
        SCOPED_TRACE(c.what);
        nQDIGX100::tLineTree tree;
        nQSTAT100::tStatus2 status;
        tree.initialize(status);
        int owner = 0;
        tree.addLines(c.names, &owner, status, &capabilities);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(linesOf(tree), c.added);
        if (c.code == 0) continue;
        EXPECT_STREQ(status.getComponent(), "qdig");
        EXPECT_EQ(nQVELRU_TEST::textItem(status, 30), c.reported);
        const auto* description = status.getDescription();
        ASSERT_NE(description, nullptr);
        auto* device =
            dynamic_cast<const nQSTAT100::tGUIDReportable*>(description->findReportItem(1));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getGUID(), capabilities.getDeviceGUIDRef());
    }
}

TEST_F(LineTreeOnAKnownDevice, ARefusedNameLeavesTheLinesAlreadyAddedAlone) {
    const tFourLineCapabilities capabilities;
    nQDIGX100::tLineTree tree;
    nQSTAT100::tStatus2 status;
    tree.initialize(status);
    int first = 0, second = 0;
    tree.addLines({u"port0/line0:1"}, &first, status, &capabilities);
    ASSERT_EQ(status.code, 0);
    tree.addLines({u"port0/line3:4"}, &second, status, &capabilities);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(linesOf(tree), (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {0, 1}}));
    // Without capabilities nothing is known of the device, and every line is taken.
    nQSTAT100::tStatus2 unknown;
    tree.addLines({u"port0/line6"}, &second, unknown);
    EXPECT_EQ(unknown.code, 0);
    EXPECT_EQ(tree.getLineCount(), 3u);
}

}  // namespace
