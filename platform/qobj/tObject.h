// Common virtual base of every brokered object and the checked cast by class-id word.
#pragma once
#include <cstdint>

namespace nQOBJ100 {

class tClass;

// A class is identified by the address of its class-id word, a pointer-sized word that
// holds its own address.
using tClassIDWord = const void* const;

class tObject {
  public:
    static tClassIDWord kClassIDWord;

    tObject() = default;
    tObject(const tObject&) {}
    tObject& operator=(const tObject&) { return *this; }  // copies nothing: the class stays
    virtual ~tObject();

    // Answers this object adjusted to the part of the class whose id word is given, or null.
    virtual void* ___CPPKRLDynamicCast(const void* classID);
    // This class's own lookup, used by derived classes to delegate to their base.
    void* ___CPPKRLCast(const void* classID) { return classID == &kClassIDWord ? this : nullptr; }

    // The class of the object; the first call made with a good status binds the class.
    virtual tClass* getClass(int32_t& status);
    tClass* getTObjectClass() const { return mClass; }

    virtual tObject* ___OBJGetTObject() { return this; }

  protected:
    // Id word of the most derived class that has one.
    virtual const void* _getClassIDWord() const { return &kClassIDWord; }

  private:
    tClass* mClass = nullptr;
};

// Checked cast by class-id word; null when the object is not of that class.
template <class T>
T* checkedCast(tObject* object) {
    if (object == nullptr) return nullptr;
    return static_cast<T*>(object->___CPPKRLDynamicCast(&T::kClassIDWord));
}
template <class T>
const T* checkedCast(const tObject* object) {
    return checkedCast<T>(const_cast<tObject*>(object));
}

// Cast lookup of a class: its own id first, then each base in turn.
template <class Self, class... Bases>
void* castThroughBases(Self* self, const void* classID) {
    if (classID == &Self::kClassIDWord) return static_cast<void*>(self);
    void* found = nullptr;
    ((found = found != nullptr ? found
                               : static_cast<Bases*>(self)->Bases::___CPPKRLDynamicCast(classID)),
     ...);
    return found;
}

}  // namespace nQOBJ100

// Declares the class-id word and cast lookup of a class with a class frame.
#define QOBJ_CLASS_FRAME()                                    \
  public:                                                     \
    static ::nQOBJ100::tClassIDWord kClassIDWord;             \
    void* ___CPPKRLDynamicCast(const void* classID) override; \
                                                              \
  protected:                                                  \
    const void* _getClassIDWord() const override { return &kClassIDWord; }

// Defines them; the bases listed are the registered bases searched after the class itself.
#define QOBJ_DEFINE_CLASS_FRAME(T, ...)                                     \
    ::nQOBJ100::tClassIDWord T::kClassIDWord = &T::kClassIDWord;            \
    void* T::___CPPKRLDynamicCast(const void* classID) {                    \
        return ::nQOBJ100::castThroughBases<T, __VA_ARGS__>(this, classID); \
    }
