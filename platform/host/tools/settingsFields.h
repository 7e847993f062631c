// Names for the values of a settings object's stream: the stream layout of every settings class
// that the plug-in or the stand-ins add to a task's runtime, by registered class name.
#pragma once
#include <string>
#include <vector>

#include "qobj/tObjectStreamTape.h"

namespace nQVELHOST {

struct tNamedValue {
    std::string name;
    std::string text;
};

struct tNamedFields {
    // Every value of the tape in order. A value the layout does not cover (an unknown class, a
    // tape longer than the layout, or the rest of a tape from a value of another kind than the
    // layout's on) is "field N", N its place on the tape counted from 1.
    std::vector<tNamedValue> fields;
    // The layout's entries that the tape holds no value for, in layout order.
    std::vector<std::string> missing;
};

// Strings quoted, i16 and i32 signed, the others unsigned.
std::string valueText(const nQOBJ100::tStreamValue& value);

// A count-prefixed part follows the count on the tape only as far as the tape goes: a count
// beyond what the tape holds is shown with what there was.
tNamedFields nameFields(const std::string& className, const nQOBJ100::tTape& tape);

// The registered class names the table describes.
std::vector<std::string> describedClasses();

}  // namespace nQVELHOST
