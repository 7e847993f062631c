// The host's view of an expert's attributes: which value type an attribute holds (found through
// the plug-in's class-id words, as the framework casts), its values as text, and the
// framework's task-level set of a value typed at the command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "qexp/iAttribute.h"
#include "qstat/tStatus2.h"

namespace nQVELHOST {

struct tAttributeKind;
// A value type with the plug-in's class-id word and value readers of its attribute class.
struct tResolvedKind {
    const tAttributeKind* kind;
    const void* classIDWord;
    void* peekCoerced;
    void* getDefault;
};

// One attribute seen through its value type.
class tAttributeView {
  public:
    tAttributeView(nQEXP200::iAttribute& attribute, const tResolvedKind& kind, void* typed)
        : mAttribute(&attribute), mKind(&kind), mTyped(typed) {}

    nQATTR100::tAttributeID getID() const { return mAttribute->getID(); }
    const char* typeName() const;
    std::string coercedText() const;
    std::string defaultText() const;
    bool coercedDiffersFromDefault() const;
    // The framework's task-level set: the value read from its saved form, which runs the
    // attribute's own setter and marks it requested. False when the text is not a value of the
    // attribute's type (nothing is set then); the setter's failure is left in the status.
    bool setFromText(const std::string& text, nQSTAT100::tStatus2& status) const;

  private:
    nQEXP200::iAttribute* mAttribute;
    const tResolvedKind* mKind;
    void* mTyped;
};

// The value types the framework's attributes come in, resolved against one loaded plug-in.
class tAttributeKinds {
  public:
    explicit tAttributeKinds(const nHOST::tModule& module);
    // Nothing when the attribute is of none of the known types.
    std::optional<tAttributeView> viewOf(nQEXP200::iAttribute& attribute) const;

  private:
    std::vector<tResolvedKind> mResolved;
};

// UTF-16 to UTF-8 and back (the command line and the terminal speak UTF-8).
std::string narrow(const std::u16string& text);
std::u16string widen(const std::string& text);

}  // namespace nQVELHOST
