// Loads and unloads a plug-in module the way the framework's host process does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nHOST {

class tModule {
  public:
    tModule() = default;
    ~tModule();  // unloads when still loaded
    tModule(const tModule&) = delete;
    tModule& operator=(const tModule&) = delete;

    // dlopen, then the module entry with process attach. A refused attach is followed by
    // process detach and dlclose. Answers whether the module is loaded.
    // `beforeAttach`, when given, runs between dlopen and the entry (a test's seams).
    bool load(const std::string& path, const std::function<void(tModule&)>& beforeAttach = {});
    // Process detach, then dlclose. Answers the entry's answer to process detach.
    bool unload();
    bool attachThread();
    bool detachThread();
    void* lookup(const char* symbol) const;

    bool isLoaded() const { return mHandle != nullptr; }
    const std::string& getError() const { return mError; }
    // Every answer of the module entry, in call order: {reason, answer}.
    const std::vector<std::pair<uint32_t, int32_t>>& getEntryAnswers() const { return mAnswers; }

  private:
    int32_t _callEntry(uint32_t reason);
    void* mHandle = nullptr;
    void* mEntry = nullptr;
    std::string mError;
    std::vector<std::pair<uint32_t, int32_t>> mAnswers;
};

}  // namespace nHOST
