/*
 * Holds a status code and, behind a pointer, optional details: component, source file, line and
 * description. Each status owns its implementation object alone, so copying a status duplicates
 * that object and destroying it frees only its own. Running out of storage never costs the code:
 * the details are dropped and the pointer stays null, which the getters answer with empty values.
 */
#include "qstat/tStatus2.h"

#include <memory>
#include <new>
#include <string>

#include "qstat/tStatus2Description.h"

namespace nQSTAT100 {

class tStatus2Implementation {
  public:
    std::string component;
    std::string sourceFile;
    uint32_t line = 0;
    std::unique_ptr<tStatus2Description> description;

    // Null when storage fails: the code is kept without its details.
    tStatus2Implementation* copy() const noexcept {
        // The method is noexcept, so std::bad_alloc has to be caught here; leaving it would end
        // the program. The unique_ptr frees a half-filled copy.
        try {
            auto other = std::make_unique<tStatus2Implementation>();
            other->component = component;
            other->sourceFile = sourceFile;
            other->line = line;
            // cloneDescription may answer null; the copy then keeps component, file and line but
            // has no description.
            if (description) other->description.reset(description->cloneDescription());
            return other.release();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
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
    // The new details are complete before the old ones are released, because the arguments may
    // point into the old ones, for instance a component taken from getComponent() of this same
    // status.
    tStatus2Implementation* implementation = nullptr;
    try {
        auto made = std::make_unique<tStatus2Implementation>();
        made->component = component != nullptr ? component : "";
        made->sourceFile = sourceFile != nullptr ? sourceFile : "";
        made->line = line;
        if (description != nullptr) made->description.reset(description->cloneDescription());
        implementation = made.release();
    } catch (const std::bad_alloc&) {
        // The code is kept without its details.
    }
    // Reached after a storage failure too: the old details go even then, since they belong to the
    // previous code.
    _releaseImplementationObject();
    mImplementation = implementation;
    code = newCode;
}

void tStatus2::_assign(const tStatus2& other) {
    // Assigning a status to itself must not go on: if the copy failed, the status would lose its
    // own details.
    if (this == &other) return;
    tStatus2Implementation* implementation =
        other.mImplementation != nullptr ? other.mImplementation->copy() : nullptr;
    _releaseImplementationObject();
    mImplementation = implementation;
    code = other.code;
}

void tStatus2::_releaseImplementationObject() {
    delete mImplementation;
    // Set to null so that a later release, such as the one in the destructor, deletes nothing
    // twice. The code is left as it is.
    mImplementation = nullptr;
}

void tStatus2::setDescription(const tStatus2Description& description) {
    try {
        if (mImplementation == nullptr) mImplementation = new tStatus2Implementation;
        // The clone is made before reset deletes the old description, so passing the status its
        // own description works.
        mImplementation->description.reset(description.cloneDescription());
    } catch (const std::bad_alloc&) {
    }
}

const char* tStatus2::getComponent() const {
    // The pointer leads into the implementation object and is good only until the details are
    // replaced or released.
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
