// Status object: a code and, once set with details, an implementation object carrying them.
#pragma once
#include <cstdint>

namespace nQSTAT100 {

class tStatus2Description;
class tStatus2Implementation;

class tStatus2 {
  public:
    tStatus2() = default;
    tStatus2(const tStatus2& other);
    tStatus2& operator=(const tStatus2& other);
    ~tStatus2();

    // Sets code and details; description may be null, a copy of it is kept.
    void _allocateImplementationObject(int32_t newCode, const char* component,
                                       const char* sourceFile, uint32_t line,
                                       const tStatus2Description* description);
    void _assign(const tStatus2& other);
    void _releaseImplementationObject();
    void setDescription(const tStatus2Description& description);
    // Releases the details and sets the code to 0.
    tStatus2& clear();

    bool isFatal() const { return code < 0; }
    bool isWarning() const { return code > 0; }
    bool isNotFatal() const { return code >= 0; }

    // "", "" and 0 without details.
    const char* getComponent() const;
    const char* getSourceFile() const;
    uint32_t getLine() const;
    const tStatus2Description* getDescription() const;
    bool hasImplementationObject() const { return mImplementation != nullptr; }

    int32_t code = 0;

  private:
    tStatus2Implementation* mImplementation = nullptr;
};

}  // namespace nQSTAT100
