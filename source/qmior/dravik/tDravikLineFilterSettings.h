// Settings of the line-filter part of the newer boards: the filter chosen for each PFI and
// trigger-bus line.
#pragma once
#include <cstdint>
#include <list>

#include "package/tClassFrame.h"
#include "qmior/tSettingsFrame.h"
#include "qrtl/tGeneralIdentifier.h"
#include "qrtl/tPrimitiveSettings.h"
#include "qstat/tStatus2.h"

namespace nQVELR100 {

struct tDravikLineFilterEntry {
    // The number after the family prefix of the terminal name.
    uint32_t lineNumber = 0;
    // 0 no filter, 1 the shortest interval, 2 the middle one, 3 the longest.
    uint32_t filterSetting = 0;
    // 0 a PFI line, 1 a trigger-bus or backplane trigger line.
    uint32_t lineFamily = 0;

    bool operator==(const tDravikLineFilterEntry&) const = default;
};

// Filter entries in insertion order. A node that cannot be had is dropped and leaves the
// allocation-failed flag set, so that the owner can report the loss.
class tDravikLineFilterEntryList {
  public:
    tDravikLineFilterEntryList() = default;
    tDravikLineFilterEntryList(const tDravikLineFilterEntryList& other) { *this = other; }
    // A copy of a list that lost entries has lost them too: the flag is carried over.
    tDravikLineFilterEntryList& operator=(const tDravikLineFilterEntryList& other);

    void append(const tDravikLineFilterEntry& entry);
    // Empties the list; what it holds afterwards is complete again.
    void clear();

    bool isAllocationFailed() const { return mAllocationFailed; }
    const std::list<tDravikLineFilterEntry>& entries() const { return mEntries; }
    std::size_t size() const { return mEntries.size(); }
    // Test-only: marks the list as having lost an entry.
    void setAllocationFailedForTests() { mAllocationFailed = true; }

  private:
    std::list<tDravikLineFilterEntry> mEntries;
    bool mAllocationFailed = false;
};

class tDravikLineFilterSettings : public tSettingsFrame<tDravikLineFilterSettings> {
    QVELRU_CLASS_FRAME()
  public:
    static constexpr const char* kClassName = "nQVELR100::tDravikLineFilterSettings";
    static constexpr const char* kSourceFile = "qmior/dravik/tDravikLineFilterSettings";

    tDravikLineFilterSettings() = default;
    // An empty object, then assignment.
    tDravikLineFilterSettings(const tDravikLineFilterSettings& other);
    // The base part, then copyFrom with a status of its own whose result is dropped.
    tDravikLineFilterSettings& operator=(const tDravikLineFilterSettings& other);
    ~tDravikLineFilterSettings() override;

    // Takes the identifier and the entries of another object of this class; an object of
    // another class, or none, leaves this one untouched and reports -89000 or -50004.
    virtual void copyFrom(const nQRTL100::tPrimitiveSettings* other, nQSTAT100::tStatus2& status);
    // Replaces the entries with a copy of the given ones; -50352 when either list lost entries
    // or the copy cannot be had.
    void setFilterEntries(const tDravikLineFilterEntryList& entries, nQSTAT100::tStatus2& status);
    const tDravikLineFilterEntryList& getFilterEntries() const { return mEntries; }

    // Through the class and the copy assignment; a copy that lost entries is -50352 and is
    // deleted.
    nQOBJ100::iCloneable* clone(int32_t& status) const override;
    // The base part, the identifier, the entry count and the entries (family, line, setting).
    void writeExternal(nQOBJ100::iObjectWriter& writer, int32_t& status) const override;
    void readExternal(nQOBJ100::iObjectReader& reader, int32_t& status) override;

    nQRTL100::tGeneralIdentifier identifier;

  private:
    tDravikLineFilterEntryList mEntries;
};

}  // namespace nQVELR100
