// Test controls of the Windows services stand-in. Never included by the plug-in.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "win/criticalSection.h"
#include "win/winTypes.h"

namespace nWIN::testing {

void failModuleFileName(bool on);

// Code-page conversion.
struct tCodePageCall {
    bool toWide;  // MultiByteToWideChar, else WideCharToMultiByte
    uint32_t codePage;
    int32_t answer;
};
std::vector<tCodePageCall> codePageCalls();
void failCodePageConversion(bool on);

// Registry. Paths are below HKEY_LOCAL_MACHINE, as seen in the view.
enum class tRegistryView { kNative, k32Bit };
enum class tQueryPhase { kAny, kSize, kData };  // size: a query without buffer
void createRegistryKey(tRegistryView view, const std::u16string& keyPath);
void setRegistryValue(tRegistryView view, const std::u16string& keyPath,
                      const std::u16string& valueName, uint32_t type, std::vector<uint8_t> bytes);
// REG_SZ of the text followed by `terminators` NUL characters.
void setRegistryString(tRegistryView view, const std::u16string& keyPath,
                       const std::u16string& valueName, const std::u16string& text,
                       uint32_t terminators = 1);
void setRegistryDword(tRegistryView view, const std::u16string& keyPath,
                      const std::u16string& valueName, uint32_t value);
// Every open of the key, or every query of the value in the phase, answers the code.
void failRegistryOpen(tRegistryView view, const std::u16string& keyPath, LONG code);
void failRegistryQuery(tRegistryView view, const std::u16string& keyPath,
                       const std::u16string& valueName, LONG code,
                       tQueryPhase phase = tQueryPhase::kAny);
uint32_t openRegistryKeys();
struct tRegistryCall {
    std::string function;
    std::u16string path;  // native view, folded to lower case
    std::u16string valueName;
    LONG answer;
};
std::vector<tRegistryCall> registryCalls();
// Adds a registry file's keys; answers 0, the first line it could not read, or UINT32_MAX when
// the file cannot be read.
uint32_t loadRegistryFile(const std::string& path);
// Empties the registry and reads the file named by QVELRU_REGISTRY at the next registry call,
// as a process that no test has touched does.
void useEnvironmentRegistry();

// Library loading.
void registerVirtualLibrary(const std::u16string& path, std::map<std::string, void*> entries);
void failLibraryLoad(const std::u16string& path);
struct tLibraryLoad {
    std::u16string path;
    uint32_t flags;
    bool loaded;
};
std::vector<tLibraryLoad> libraryLoads();
struct tEntryLookup {
    std::string name;
    bool found;
};
std::vector<tEntryLookup> entryLookups();

// Critical sections.
int64_t liveCriticalSections();
int64_t heldCriticalSections();     // entered and not yet left
uint64_t criticalSectionMisuses();  // entering, leaving or deleting what is not initialized or held
uint64_t criticalSectionEntries(const CRITICAL_SECTION& section);

// Files opened with _wfopen; scripts are keyed by the UTF-8 path as opened.
struct tFileScript {
    bool failSeekToEnd = false;
    bool failTell = false;
    bool failSeekToStart = false;
    int64_t readLimit = -1;    // bytes delivered at most, -1 for all
    int64_t endPosition = -1;  // position reported at the end, -1 for the real one
};
void scriptFile(const std::string& path, const tFileScript& script);
int64_t openFiles();
struct tFileOpen {
    std::string path;
    std::string mode;
    bool opened;
};
std::vector<tFileOpen> fileOpens();

void reset();

}  // namespace nWIN::testing
