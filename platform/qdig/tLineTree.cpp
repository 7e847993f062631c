/*
 * Turns physical channel names into line nodes grouped under port nodes, and takes them out again
 * by owner. A name is parsed into port and line numbers, optionally renumbered by the device's
 * capabilities, checked against the lines already held, and only then built into nodes. The tree
 * must be initialized first, since adding lines needs the device node. Functions that take a
 * status mostly return at once when it already holds an error, but the removal functions ignore it
 * so that they can clean up after a failure. The tree owns its nodes through unique_ptr, and the
 * pointers it hands out are borrowed.
 */
#include "qdig/tLineTree.h"

#include <algorithm>
#include <new>

#include "qdig/liveCount.h"
#include "qdig/qdigStatus.h"
#include "qdig/tDigDeviceCapabilities.h"
#include "qstat/reportables.h"

namespace nQDIGX100 {
namespace {

constexpr const char* kSource = "qdig/tLineTree";

// Takes the leading digits off text. On failure both text and value stay as they were; no digits
// at all is a failure, and leading zeros are accepted.
bool readNumber(std::u16string_view& text, uint32_t& value) {
    std::size_t used = 0;
    uint64_t number = 0;
    while (used < text.size() && text[used] >= u'0' && text[used] <= u'9') {
        number = number * 10 + static_cast<uint64_t>(text[used] - u'0');
        // Checked after each digit, so a long run of digits stops here before the 64-bit number
        // can overflow: "32" passes at 3 and fails at 32.
        if (number > kMaximumLineNumber) return false;
        ++used;
    }
    if (used == 0) return false;
    value = static_cast<uint32_t>(number);
    text.remove_prefix(used);
    return true;
}

// Matches without regard to case, but folds only A to Z of the text, so word itself must be given
// in lower case. The text is shortened only on a full match.
bool readWord(std::u16string_view& text, std::u16string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != word[i]) return false;
    }
    text.remove_prefix(word.size());
    return true;
}

std::u16string numberText(uint32_t value) {
    std::u16string text;
    // The loop runs once even for 0, which gives "0" and not an empty text. Digits come lowest
    // first and go in at the front: 31 puts in "1", then "3" before it.
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

// -50150 for a name the device does not have, with the device and the name in the report
// (only the code when the report cannot be built).
void reportUnknownLine(const tDigDeviceCapabilities& capabilities, const std::u16string& name,
                       nQSTAT100::tStatus2& status) {
    nQSTAT100::tStatus2Description description;
    try {
        description.addReportItem(kItemDeviceGUID,
                                  nQSTAT100::tGUIDReportable(capabilities.getDeviceGUIDRef()));
        description.addReportItem(kItemChannelName, nQSTAT100::tTextReportable(name));
    } catch (const std::bad_alloc&) {
    }
    setDigError(status, kErrNotSupported, kSource, __LINE__, &description);
}

}  // namespace

void expandLineNames(std::u16string_view name, std::vector<tLineName>& lines,
                     nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    std::u16string_view rest = name;
    std::u16string_view device;
    const std::size_t slash = rest.find(u'/');
    if (slash != std::u16string_view::npos) {
        std::u16string_view head = rest.substr(0, slash);
        // readWord shortens what it matches, so a copy is probed. "Dev1/port0" has the head
        // "Dev1", which becomes the device; in "port0/line3" the head starts with "port", so
        // nothing is cut off and the whole text is parsed as port and line.
        std::u16string_view probe = head;
        if (!readWord(probe, u"port")) {
            device = head;
            rest.remove_prefix(slash + 1);
        }
    }
    uint32_t port = 0;
    uint32_t first = 0;
    uint32_t last = kLinesOfBarePort - 1;
    if (!readWord(rest, u"port") || !readNumber(rest, port))
        return setDigError(status, kErrNotSupported, kSource, __LINE__);
    const bool barePort = rest.empty();
    if (!rest.empty()) {
        if (!readWord(rest, u"/line") || !readNumber(rest, first))
            return setDigError(status, kErrNotSupported, kSource, __LINE__);
        last = first;
        // After the first line number there may be nothing or a complete ":B". Anything left over,
        // as in "port0/line3x", refuses the whole name.
        if (!rest.empty() && (!readWord(rest, u":") || !readNumber(rest, last) || !rest.empty()))
            return setDigError(status, kErrNotSupported, kSource, __LINE__);
    }
    try {
        // Gathered aside, so that running out of memory part way leaves none of this name's lines
        // in the caller's list.
        std::vector<tLineName> found;
        const int step = last >= first ? 1 : -1;
        // The end is tested after the line is added, so both ends of the range are included:
        // "line3:1" gives 3, 2, 1, and "line2:2" gives one line.
        for (int64_t n = first;; n += step) {
            std::u16string text;
            if (!device.empty()) {
                text.assign(device);
                text += u'/';
            }
            // The name is rebuilt from the numbers, so "PORT00/Line03" becomes "port0/line3"; the
            // device part keeps its spelling.
            text += u"port" + numberText(port) + u"/line" + numberText(static_cast<uint32_t>(n));
            found.push_back({port, static_cast<uint32_t>(n), std::move(text), barePort});
            if (n == last) break;
        }
        lines.insert(lines.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
}

QOBJ_DEFINE_CLASS_FRAME(tLineTree, nQOBJ100::tObject)

tLineTree::tLineTree() { countObjectBorn(); }

tLineTree::~tLineTree() {
    // The nodes are deleted by their unique_ptrs and not through the destroy slots: a virtual call
    // from this destructor would no longer reach a derived class's override.
    mSubdevices.clear();
    mDeviceNode.reset();
    countObjectGone();
}

void tLineTree::initialize(nQSTAT100::tStatus2& status) {
    if (status.code < 0) return;
    if (mInitialized) return setDigError(status, kErrNotSupported, kSource, __LINE__);
    // Set before the node is made, so a failed attempt cannot be repeated: the tree then stays
    // without a device node and addLines answers kErrNullPointer.
    mInitialized = true;
    journal("tLineTree::initialize");
    mDeviceNode.reset(_createDeviceNode(status));
    // A derived slot may answer null without setting an error; that must not pass for success.
    if (status.code >= 0 && !mDeviceNode) setDigError(status, kErrNullPointer, kSource, __LINE__);
    if (status.code < 0) {
        // A node that came back together with an error goes to its slot. release() also empties
        // the member, so the destructor does not delete the node a second time.
        _destroyDeviceNode(mDeviceNode.release());
    }
}

// The port is the number the node was made with, which is the hardware port when addLines was
// given capabilities. Null when the tree has no such port.
tSubdeviceNode* tLineTree::findSubdevice(uint32_t port) const {
    for (const auto& subdevice : mSubdevices)
        if (subdevice->getPortNumber() == port) return subdevice.get();
    return nullptr;
}

tLineNode* tLineTree::findLine(uint32_t port, uint32_t line) const {
    const tSubdeviceNode* subdevice = findSubdevice(port);
    return subdevice != nullptr ? subdevice->findLine(line) : nullptr;
}

std::size_t tLineTree::getLineCount() const {
    std::size_t count = 0;
    for (const auto& subdevice : mSubdevices) count += subdevice->getLines().size();
    return count;
}

void tLineTree::addLines(const std::vector<std::u16string>& names, const void* owner,
                         nQSTAT100::tStatus2& status, const tDigDeviceCapabilities* capabilities) {
    if (status.code < 0) return;
    if (!mDeviceNode) return setDigError(status, kErrNullPointer, kSource, __LINE__);
    std::vector<tLineName> wanted;
    for (const auto& name : names) {
        const std::size_t first = wanted.size();
        expandLineNames(name, wanted, status);
        if (status.code < 0) return;
        if (capabilities == nullptr) continue;
        std::size_t kept = first;
        for (std::size_t i = first; i < wanted.size(); ++i) {
            tLineName& want = wanted[i];
            if (!capabilities->resolveLine(want.port, want.line)) {
                // A line that was written out must exist, but a bare port may lose the lines the
                // device lacks.
                if (want.ofBarePort) continue;
                return reportUnknownLine(*capabilities, want.name, status);
            }
            if (kept != i) wanted[kept] = std::move(want);
            ++kept;
        }
        // Only a whole port can come to nothing here: the device has none of its lines.
        if (kept == first) return reportUnknownLine(*capabilities, name, status);
        wanted.erase(wanted.begin() + static_cast<long>(kept), wanted.end());
    }
    // Runs on the resolved numbers, so two different names that lead to the same hardware line are
    // caught too. Each line is compared with the earlier ones of this call and with the tree,
    // whichever owner holds it there.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const bool twice = std::any_of(
            wanted.begin(), wanted.begin() + static_cast<long>(i), [&](const tLineName& other) {
                return other.port == wanted[i].port && other.line == wanted[i].line;
            });
        if (twice || findLine(wanted[i].port, wanted[i].line) != nullptr)
            return setDigError(status, kErrNotSupported, kSource, __LINE__);
    }
    // Built aside first, so that a failure half-way leaves the tree as it was.
    std::vector<std::unique_ptr<tSubdeviceNode>> newSubdevices;
    std::vector<std::pair<tSubdeviceNode*, std::unique_ptr<tLineNode>>> newLines;
    try {
        // With the room reserved, emplace_back below does not have to grow the list while it takes
        // over a finished node.
        newLines.reserve(wanted.size());
        for (auto& want : wanted) {
            tSubdeviceNode* subdevice = findSubdevice(want.port);
            // A port first met in this call is not in the tree yet. For "port0/line0:1" the first
            // line makes the subdevice and the second finds it here, so the port gets one node.
            for (const auto& made : newSubdevices)
                if (made->getPortNumber() == want.port) subdevice = made.get();
            if (subdevice == nullptr) {
                std::unique_ptr<tSubdeviceNode> made(_createSubdeviceNode(want.port, status));
                if (!made) break;
                subdevice = made.get();
                newSubdevices.push_back(std::move(made));
            }
            std::unique_ptr<tLineNode> line(_createLineNode(nullptr, want.line, subdevice, status));
            if (!line) break;
            // The node keeps the name as expanded from the channel, while its number may be the
            // renumbered one.
            line->setName(std::move(want.name));
            line->setOwner(owner);
            newLines.emplace_back(subdevice, std::move(line));
        }
        // Reserved while backing out is still simple, so that moving the new subdevices into the
        // tree at the end cannot fail.
        if (status.code >= 0) mSubdevices.reserve(mSubdevices.size() + newSubdevices.size());
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    // Catches a slot that answered null without an error: the loop stopped early, so fewer lines
    // were built than wanted.
    if (status.code >= 0 && newLines.size() != wanted.size())
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    if (status.code < 0) {
        // Nodes made by the slots go back through the slots, lines before the subdevices they have
        // as parents.
        for (auto& [subdevice, line] : newLines) _destroyLineNode(line.release());
        for (auto& subdevice : newSubdevices) _destroySubdeviceNode(subdevice.release());
        return;
    }
    // Only a subdevice's line list can still fail to grow; then the owner's lines go again.
    try {
        for (auto& [subdevice, line] : newLines) subdevice->lines().push_back(std::move(line));
    } catch (const std::bad_alloc&) {
        setDigError(status, kErrAllocationFailed, kSource, __LINE__);
    }
    // Done even when a line list failed to grow: lines may already sit in the new subdevices, and
    // removeLines only reaches those in the tree.
    for (auto& subdevice : newSubdevices) mSubdevices.push_back(std::move(subdevice));
    if (status.code < 0) removeLines(owner, status);
}

// Owners are compared by address only. The status is not looked at, so the lines go even when it
// holds an error, as addLines needs after a failure.
void tLineTree::removeLines(const void* owner, nQSTAT100::tStatus2&) {
    for (auto& subdevice : mSubdevices) {
        auto& lines = subdevice->lines();
        for (auto it = lines.begin(); it != lines.end();) {
            if ((*it)->getOwner() == owner) {
                // release() leaves an empty pointer in the list, so the erase that follows does
                // not delete the node again.
                _destroyLineNode(it->release());
                it = lines.erase(it);
            } else {
                ++it;
            }
        }
    }
}

std::vector<tSubdeviceNode*> tLineTree::getUnusedSubdevices() const {
    std::vector<tSubdeviceNode*> unused;
    for (const auto& subdevice : mSubdevices)
        if (subdevice->getLines().empty()) unused.push_back(subdevice.get());
    return unused;
}

// Matches by address; a pointer the tree does not hold changes nothing. Lines still in the
// subdevice are deleted with it.
void tLineTree::removeSubdevice(tSubdeviceNode* subdevice, nQSTAT100::tStatus2&) {
    for (auto it = mSubdevices.begin(); it != mSubdevices.end(); ++it) {
        if (it->get() != subdevice) continue;
        _destroySubdeviceNode(it->release());
        mSubdevices.erase(it);
        return;
    }
}

void tLineTree::removeUnusedSubdevices(nQSTAT100::tStatus2&) {
    for (auto it = mSubdevices.begin(); it != mSubdevices.end();) {
        if (!(*it)->getLines().empty()) {
            ++it;
            continue;
        }
        _destroySubdeviceNode(it->release());
        it = mSubdevices.erase(it);
    }
}

tDeviceNode* tLineTree::_createDeviceNode(nQSTAT100::tStatus2& status) {
    return newOrReport<tDeviceNode>(status, kSource, __LINE__, status);
}

void tLineTree::_destroyDeviceNode(tDeviceNode* node) { delete node; }

// This version ignores the first argument, and addLines passes null for it. The parent is stored
// as a plain pointer, so the subdevice must outlive the line.
tLineNode* tLineTree::_createLineNode(const void*, uint32_t lineNumber, tSubdeviceNode* parent,
                                      nQSTAT100::tStatus2& status) {
    return newOrReport<tLineNode>(status, kSource, __LINE__, lineNumber, parent, status);
}

void tLineTree::_destroyLineNode(tLineNode* node) { delete node; }

tSubdeviceNode* tLineTree::_createSubdeviceNode(uint32_t port, nQSTAT100::tStatus2& status) {
    return newOrReport<tSubdeviceNode>(status, kSource, __LINE__, port, status);
}

void tLineTree::_destroySubdeviceNode(tSubdeviceNode* node) { delete node; }

// ---- nodes -----------------------------------------------------------------------------------

QOBJ_DEFINE_CLASS_FRAME(tDeviceNode, nQOBJ100::tObject)
tDeviceNode::tDeviceNode(nQSTAT100::tStatus2&) { countObjectBorn(); }
tDeviceNode::~tDeviceNode() { countObjectGone(); }

QOBJ_DEFINE_CLASS_FRAME(tLineNode, nQOBJ100::tObject)
tLineNode::tLineNode(uint32_t lineNumber, tSubdeviceNode* parent, nQSTAT100::tStatus2&)
    : mLineNumber(lineNumber), mParent(parent) {
    countObjectBorn();
}
tLineNode::~tLineNode() { countObjectGone(); }

QOBJ_DEFINE_CLASS_FRAME(tSubdeviceNode, nQOBJ100::tObject)
tSubdeviceNode::tSubdeviceNode(uint32_t port, nQSTAT100::tStatus2&) : mPort(port) {
    countObjectBorn();
}
tSubdeviceNode::~tSubdeviceNode() {
    mLines.clear();
    countObjectGone();
}

uint32_t tSubdeviceNode::getLineMask() const {
    uint32_t mask = 0;
    for (const auto& line : mLines) mask |= uint32_t{1} << line->getLineNumber();
    return mask;
}

uint32_t tSubdeviceNode::getTristateMask() const {
    uint32_t mask = 0;
    for (const auto& line : mLines)
        if (line->isTristated()) mask |= uint32_t{1} << line->getLineNumber();
    return mask;
}

uint32_t tSubdeviceNode::getLineMaskOf(const void* owner) const {
    uint32_t mask = 0;
    for (const auto& line : mLines)
        if (line->getOwner() == owner) mask |= uint32_t{1} << line->getLineNumber();
    return mask;
}

tLineNode* tSubdeviceNode::findLine(uint32_t lineNumber) const {
    for (const auto& line : mLines)
        if (line->getLineNumber() == lineNumber) return line.get();
    return nullptr;
}

}  // namespace nQDIGX100
