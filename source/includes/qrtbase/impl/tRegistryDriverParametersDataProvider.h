// Driver parameters from the registry: REG_DWORD values of the driver's service key
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\<driver>\Parameters.
#pragma once
#include <string>

#include "includes/qrtbase/iGlobalDriverParametersDataProvider.h"
#include "win/registry.h"

namespace nQRTBASE100 {

inline constexpr const char16_t* kDriverParametersKeyPrefix =
    u"SYSTEM\\CurrentControlSet\\Services\\";
// The driver's name loses a final 'k' or 'u' and gets this instead, so that the plug-in's
// component name and the kernel-side driver's name lead to the same service.
inline constexpr const char16_t* kDriverParametersKeySuffix = u"k\\Parameters";

class tRegistryDriverParametersDataProvider : public iGlobalDriverParametersDataProvider {
  public:
    tRegistryDriverParametersDataProvider(HKEY rootKey, const char16_t* keyPrefix,
                                          const char16_t* keySuffix)
        : mRootKey(rootKey), mKeyPrefix(keyPrefix), mKeySuffix(keySuffix) {}

    // Missing key or value: false with the status unchanged; access failures -50202, a value
    // of another type than REG_DWORD -50150, an empty driver name -50003.
    bool readU32Parameter(const char* driverName, const char16_t* valueName, uint32_t* result,
                          nQSTAT100::tStatus2& status) override;

    // Prefix + driver name (each character widened, a final 'k' or 'u' removed) + suffix.
    bool _buildParametersKeyPath(const char* driverName, std::u16string& path,
                                 nQSTAT100::tStatus2& status) const;

  private:
    HKEY mRootKey;
    const char16_t* mKeyPrefix;
    const char16_t* mKeySuffix;
};

}  // namespace nQRTBASE100
