#include "qstat/tStatus2.h"

#include <memory>
#include <string>

#include "qstat/tStatus2Description.h"

namespace nQSTAT100 {

class tStatus2Implementation {
  public:
    std::string component;
    std::string sourceFile;
    uint32_t line = 0;
    std::unique_ptr<tStatus2Description> description;

    tStatus2Implementation* copy() const {
        auto* other = new tStatus2Implementation;
        other->component = component;
        other->sourceFile = sourceFile;
        other->line = line;
        if (description) other->description.reset(description->cloneDescription());
        return other;
    }
};

tStatus2::tStatus2(const tStatus2& other) : code(other.code) {
    if (other.mImplementation != nullptr) mImplementation = other.mImplementation->copy();
}

tStatus2& tStatus2::operator=(const tStatus2& other) {
    if (this != &other) _assign(other);
    return *this;
}

tStatus2::~tStatus2() { _releaseImplementationObject(); }

void tStatus2::_allocateImplementationObject(int32_t newCode, const char* component,
                                             const char* sourceFile, uint32_t line,
                                             const tStatus2Description* description) {
    auto* implementation = new tStatus2Implementation;
    implementation->component = component != nullptr ? component : "";
    implementation->sourceFile = sourceFile != nullptr ? sourceFile : "";
    implementation->line = line;
    if (description != nullptr) implementation->description.reset(description->cloneDescription());
    _releaseImplementationObject();
    mImplementation = implementation;
    code = newCode;
}

void tStatus2::_assign(const tStatus2& other) {
    if (this == &other) return;
    tStatus2Implementation* implementation =
        other.mImplementation != nullptr ? other.mImplementation->copy() : nullptr;
    _releaseImplementationObject();
    mImplementation = implementation;
    code = other.code;
}

void tStatus2::_releaseImplementationObject() {
    delete mImplementation;
    mImplementation = nullptr;
}

void tStatus2::setDescription(const tStatus2Description& description) {
    if (mImplementation == nullptr) mImplementation = new tStatus2Implementation;
    mImplementation->description.reset(description.cloneDescription());
}

const char* tStatus2::getComponent() const {
    return mImplementation != nullptr ? mImplementation->component.c_str() : "";
}
const char* tStatus2::getSourceFile() const {
    return mImplementation != nullptr ? mImplementation->sourceFile.c_str() : "";
}
uint32_t tStatus2::getLine() const {
    return mImplementation != nullptr ? mImplementation->line : 0;
}
const tStatus2Description* tStatus2::getDescription() const {
    return mImplementation != nullptr ? mImplementation->description.get() : nullptr;
}

}  // namespace nQSTAT100
