// Classes known to the object broker, their registration, creation and deletion by name.
#pragma once
#include <cstdint>
#include <string>

#include "qobj/tObject.h"

namespace nQOBJ100 {

using tCreator = tObject* (*)(int32_t& status);
using tDestroyer = void (*)(tObject* object, int32_t& status);

class tClassImplementation;

class tClass {
  public:
    // -88310 when no class of that name is registered.
    static tClass* forName(const char* name, int32_t& status);
    // The class whose id word is given, registered by name or not; null when unknown.
    static tClass* forClassIDWord(const void* classIDWord);

    tObject* newInstance(int32_t& status) const;
    void deleteInstance(tObject* object, int32_t& status) const;
    const char* getName() const;
    const void* getClassIDWord() const;
    bool isSameClass(const tClass& other) const;

  private:
    friend class tClassImplementation;
    explicit tClass(tClassImplementation* implementation) : mImplementation(implementation) {}
    tClassImplementation* mImplementation;
};

class tClassImplementation {
  public:
    enum tVisibility { kByName, kByClassIDOnly };

    // Registers the class; a name already registered is refused (-88311) and the first stays.
    tClassImplementation(const char* name, tCreator creator, tDestroyer destroyer,
                         const void* classIDWord, tVisibility visibility = kByName);
    ~tClassImplementation();
    tClassImplementation(const tClassImplementation&) = delete;
    tClassImplementation& operator=(const tClassImplementation&) = delete;

    tClass* getClass() { return &mClass; }
    const char* getName() const { return mName.c_str(); }
    int32_t getRegistrationStatus() const { return mRegistrationStatus; }

  private:
    friend class tClass;
    std::string mName;
    tCreator mCreator;
    tDestroyer mDestroyer;
    const void* mClassIDWord;
    tClass mClass;
    int32_t mRegistrationStatus = 0;
    bool mByName;
};

}  // namespace nQOBJ100

// Defines the class-id word, the cast and the interface class of an interface: known to the
// broker by its class-id word only, never created by name.
#define QOBJ_DEFINE_INTERFACE(T, name)                                              \
    ::nQOBJ100::tClassIDWord T::kClassIDWord = &T::kClassIDWord;                    \
    void* T::___CPPKRLDynamicCast(const void* classID) {                            \
        return ::nQOBJ100::castThroughBases<T, ::nQOBJ100::tObject>(this, classID); \
    }                                                                               \
    const ::nQOBJ100::tClass& T::getInterfaceClass() {                              \
        static ::nQOBJ100::tClassImplementation implementation(                     \
            name, nullptr, nullptr, &kClassIDWord,                                  \
            ::nQOBJ100::tClassImplementation::kByClassIDOnly);                      \
        return *implementation.getClass();                                          \
    }
