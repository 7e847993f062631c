// What the newer boards' AI and AO calibration-data retrievers share: the copy of the stored
// calibration area, its content map, and reads of single coefficients that never leave the copy.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "cfgdb/cfgdbObjects.h"
#include "qmiop/tDravikOstrelEEPROMContentMap.h"
#include "qmior/tScaledValue.h"
#include "qstat/tStatus2.h"

namespace nQVELRLP100 {
struct tCalRanges;
struct tDeviceModelRecord;
}  // namespace nQVELRLP100

namespace nQVELX100 {

inline constexpr uint32_t kCfgdbKeyDeviceFlag = 0x58C00025;
inline constexpr uint32_t kCfgdbKeyCalibrationBlob = 0xE2C00014;

inline constexpr int32_t kErrCalibrationNotStored = -50303;
inline constexpr int32_t kErrStoredDataShort = -200157;
inline constexpr int32_t kErrAlreadyInitialized = -50256;

class tDravikOstrelStoredCalibration {
  public:
    // Keeps the model record and a content map, then, unless the device's flag says it has no
    // stored calibration to use, copies the calibration area out of the blob of the device's
    // calibration capability. A second call fails with -50256 and changes nothing. Reports name
    // `sourceFile`.
    void initialize(nCFGDB::IcfgdbObject* device, const nQVELRLP100::tDeviceModelRecord* model,
                    const char* sourceFile, nQSTAT100::tStatus2& status);

    // The f32 of a block of the copy. A block that does not lie whole inside the copy, or is
    // smaller than 4 bytes, fails with -200157; 0 on any failure.
    float readF32(uint32_t kind, uint32_t layout, uint32_t index,
                  const nQVELR100::tScaledRange* range, uint32_t mode,
                  nQSTAT100::tStatus2& status) const;

    bool hasNoData() const { return mNoData != 0; }
    const nQVELRLP100::tDeviceModelRecord* getModelRecord() const { return mModel; }
    // The model's calibration range table; null without a model or table.
    const nQVELRLP100::tCalRanges* getCalibrationRanges() const;
    const std::vector<uint8_t>& getImage() const { return mImage; }

  private:
    void _copyImage(nCFGDB::IcfgdbObject& device, nQSTAT100::tStatus2& status);

    const nQVELRLP100::tDeviceModelRecord* mModel = nullptr;
    std::vector<uint8_t> mImage;
    std::unique_ptr<nQVELP100::tDravikOstrelEEPROMContentMap> mMap;
    uint32_t mNoData = 0;
    const char* mSourceFile = "";
};

}  // namespace nQVELX100
