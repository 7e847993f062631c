/*
 * Ties a digital device to its board's model record and answers from it which supervisor serves a
 * port and which hardware line a written port and line stand for. A successful initialize has to
 * come first, as it alone assigns mModel; without it the supervisor query fails, while resolveLine
 * accepts every line unchanged. Both queries walk null-terminated lists and leave the object as it
 * was.
 */
#include "qmiox/dio/tMIODigDeviceCapabilities.h"

#include <iterator>
#include <new>
#include <string_view>

#include "qmior/getCfgdbU32Property.h"
#include "qmior/status.h"

namespace nQVELX100 {

QVELRU_DEFINE_CLASS_FRAME(tMIODigDeviceCapabilities, nQDIGX100::tDigDeviceCapabilities)

namespace {
constexpr const char* kSource = tMIODigDeviceCapabilities::kSourceFile;
}

tMIODigDeviceCapabilities::tMIODigDeviceCapabilities() = default;
tMIODigDeviceCapabilities::~tMIODigDeviceCapabilities() = default;

void tMIODigDeviceCapabilities::initialize(nCFGDB::IcfgdbObjectEZPtr configuration,
                                           nQSTAT100::tStatus2& status) {
    nQDIGX100::tDigDeviceCapabilities::initialize(configuration, status);
    if (status.code < 0) return;
    if (!configuration) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return;
    }
    const uint32_t productId = getCfgdbU32Property(configuration, kProductIDProperty, status);
    if (status.code < 0) return;
    int32_t code = 0;
    const nQVELRLP100::tDeviceModelRecord* model =
        nQVELRLP100::findDeviceModelRecord(productId, code);
    // The lookup answers with a bare code, which setError records with this source's name and
    // line. mModel is assigned only past this test.
    if (code < 0) {
        nQVELR100::setError(status, code, kSource, __LINE__);
        return;
    }
    mModel = model;
}

std::string tMIODigDeviceCapabilities::getSubdeviceSupervisorName(
    uint32_t port, nQSTAT100::tStatus2& status) const {
    if (status.code < 0) return {};
    if (mModel == nullptr) {
        nQVELR100::setError(status, nQVELR100::kErrNullPointer, kSource, __LINE__);
        return {};
    }
    // The port list ends at its null entry; nothing past it is read.
    const nQVELRLP100::tModelDIOPortTable* table = mModel->staticDIO;
    if (table == nullptr || table->ports == nullptr) return {};
    // For port 5 in a list of two entries the loop stops at the null in slot 2, and the answer is
    // empty with the status still good.
    for (uint32_t i = 0; table->ports[i] != nullptr; ++i) {
        if (i != port) continue;
        // A null name must not reach the std::string constructor, which would be undefined
        // behaviour.
        const char* name = table->ports[i]->supervisor;
        try {
            return name != nullptr ? std::string(name) : std::string();
        } catch (const std::bad_alloc&) {
            nQVELR100::setError(status, nQVELR100::kErrAllocationFailed, kSource, __LINE__);
            return {};
        }
    }
    return {};
}

bool tMIODigDeviceCapabilities::resolveLine(uint32_t& port, uint32_t& line) const {
    if (mModel == nullptr || mModel->routing == nullptr ||
        mModel->routing->portsAndLines == nullptr)
        return true;
    // "portN/lineM" in the routing record's own spelling; no allocation.
    char16_t name[32];
    // The longest text is 4 + 10 + 5 + 10 = 29 units, so the 32 suffice and the bound in put cuts
    // no name short.
    std::size_t length = 0;
    const auto put = [&](std::u16string_view text) {
        for (char16_t unit : text)
            if (length < std::size(name)) name[length++] = unit;
    };
    const auto putNumber = [&](uint32_t value) {
        char16_t digits[10];
        std::size_t count = 0;
        // Digits come out lowest first and are put in reverse: 12 is stored as 2, 1 and written as
        // 12. Testing at the end gives 0 its one digit.
        do {
            digits[count++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0) put(std::u16string_view(&digits[--count], 1));
    };
    put(u"port");
    putNumber(port);
    put(u"/line");
    putNumber(line);
    const std::u16string_view written(name, length);
    for (auto* entry = mModel->routing->portsAndLines; *entry != nullptr; ++entry) {
        // The flag test also guards the downcast below, which is valid only for line descriptors.
        if ((*entry)->lineFlag != 1 || (*entry)->name == nullptr) continue;
        if (std::u16string_view((*entry)->name) != written) continue;
        const auto* descriptor = static_cast<const nQVELRLP100::tModelLineDescriptor*>(*entry);
        // The caller's numbers are overwritten only on a match, so after false they still hold
        // what was asked for.
        port = descriptor->hardwarePort;
        line = descriptor->lineNumber;
        return true;
    }
    return false;
}

}  // namespace nQVELX100
