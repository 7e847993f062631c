/*
 * Turns a tape of typed stream values into pairs of name and text by walking a layout tree chosen
 * by class name. nameFields looks the class up in a table that is built once, lets a tDecoder walk
 * the tree while a single position advances along the tape, and then has finish number whatever
 * the walk left unread. The layouts are put together from small functions that return entry lists,
 * and the order of their arguments is the order expected on the tape. The first value of an
 * unexpected kind ends the naming for good, because from there on nothing ties a value to a name.
 */
#include "settingsFields.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

namespace nQVELHOST {
namespace {

using nQOBJ100::tStreamValueKind;

// A value, a group of entries under one name, or a u32 count followed by that many elements.
enum class tShape : uint8_t { kValue, kGroup, kList };

// The decoder reads kind only for a kValue entry; group and list carry kU32 there as a filler. An
// empty name is allowed and adds nothing to the path that joined builds.
struct tEntry {
    std::string name;
    tShape shape = tShape::kValue;
    tStreamValueKind kind = tStreamValueKind::kU32;
    std::vector<tEntry> parts;  // the group's entries, or one element of the list
};
using tLayout = std::vector<tEntry>;

// Order matters here: the result lists the entries exactly as they must follow each other on the
// tape. An empty layout adds nothing, which lets a caller pass one for a part its class does not
// have.
tLayout cat(std::initializer_list<tLayout> layouts) {
    tLayout all;
    for (const auto& layout : layouts) all.insert(all.end(), layout.begin(), layout.end());
    return all;
}

// The kind is a template parameter so that each instance has the plain signature of a function
// over names, and the pointers below can stand for one kind each.
template <tStreamValueKind kKind>
tLayout values(std::initializer_list<const char*> names) {
    tLayout layout;
    for (const char* name : names) layout.push_back({name, tShape::kValue, kKind, {}});
    return layout;
}
// Because the pointer's parameter type is fixed, a braced list of names converts to it directly,
// as in u32s({"mode"}).
constexpr auto u32s = &values<tStreamValueKind::kU32>;
constexpr auto i32s = &values<tStreamValueKind::kI32>;
constexpr auto u16s = &values<tStreamValueKind::kU16>;
constexpr auto i16s = &values<tStreamValueKind::kI16>;
constexpr auto u64s = &values<tStreamValueKind::kU64>;
constexpr auto strings = &values<tStreamValueKind::kString>;

tLayout group(const char* name, tLayout parts) {
    // The outer braces make a layout of one entry, so a group can be passed to cat next to runs of
    // plain values.
    return {{name, tShape::kGroup, tStreamValueKind::kU32, std::move(parts)}};
}
tLayout list(const char* name, tLayout element) {
    return {{name, tShape::kList, tStreamValueKind::kU32, std::move(element)}};
}
// The element's name is empty, so joined leaves the index as the end of the path: a list called
// values yields values.count, values[0], values[1] and so on, with no trailing dot.
tLayout u32List(const char* name) { return list(name, u32s({""})); }

// The parts many classes share.
tLayout base() { return u32s({"runtimePrimitiveID"}); }
tLayout guid(const char* name) { return group(name, u32s({"word0", "word1", "word2", "word3"})); }
// Takes six places on the tape: four u32 words, a string and an i32. Layouts that hold two of
// these give the second another name, or paths such as identifier.guid.word0 would appear twice.
tLayout identifier(const char* name = "identifier") {
    return group(name, cat({guid("guid"), strings({"primitiveTypeName"}), i32s({"number"})}));
}
// High half first.
tLayout splitU64(const char* name) { return group(name, u32s({"highWord", "lowWord"})); }
// Three places on the tape, an i32 and then two i16, so a scaledRange takes six.
tLayout scaledValue(const char* name) {
    return group(name, cat({i32s({"mantissa"}), i16s({"exponent", "unit"})}));
}
tLayout scaledRange(const char* name) {
    return group(name, cat({scaledValue("minimum"), scaledValue("maximum")}));
}

// Ends in a list of its own, so elements differ in length: one without extra values takes 26
// places, the last being extraValues.count, and each extra value adds one. The decoder therefore
// has to walk every element and cannot compute where the next one starts.
tLayout scanListEntry() {
    return cat({u32s({"lastEntry", "reserved", "channelSetting"}), scaledRange("inputRange"),
                i32s({"negativeInput", "positiveInput", "couplingCode"}),
                u32s({"channelIndex", "filterIndex", "channelKindCode", "reserved2"}),
                i32s({"bridgeConfigurationCode"}), u32s({"bridgeValue", "bridgeFlag"}),
                i32s({"excitationKind"}), scaledValue("excitationValue"),
                i32s({"measurementKind", "resistanceSetting"}), u32List("extraValues")});
}

// The runs are cut wherever the kind changes, since each helper makes values of one kind only. The
// list in the middle shifts what follows it: constant19 is the record's 19th value when dacIndexes
// is empty and its 21st when it has two elements.
tLayout aoTimingRecord() {
    return cat(
        {u32s({"sampleClockDivisor", "lastSegmentSamples", "segmentSamples", "segmentCount"}),
         i32s({"notFinite", "noStartTriggerA", "noStartTriggerB", "startTriggerC",
               "timingCommitted", "startTriggerD"}),
         u32s({"startTriggerVerification"}),
         i32s({"hardwareTimedA", "hardwareTimedB", "outputBufferNotEmpty"}), u32s({"buffered"}),
         i32s({"requestCondition"}), u32s({"attribute6202Value"}), u32List("dacIndexes"),
         u32s({"constant19", "constant20", "onBoardMemorySized", "onBoardBufferSize"}),
         u64s({"onBoardDataBytes"}), u32s({"halfMemoryTransferBytes"})});
}

// The clocked digital frames: what the input and output classes share, around what only one
// direction writes.
tLayout cdDMATap(tLayout direction) {
    // The direction's own values come after mode and before the second identifier. In the two taps
    // below they come just before the only identifier.
    return cat({identifier(), u32s({"firstDMAPart", "secondDMAPart"}), i32s({"mode"}), direction,
                identifier("secondIdentifier"), base()});
}
tLayout cdInterruptTap(tLayout direction) {
    return cat({u32s({"kernelStreamPart", "fifoPart", "doubleFIFO"}), i32s({"mode"}),
                u32s({"interruptThreshold", "samples"}), direction, identifier(), base()});
}
tLayout cdImmediateTap(tLayout direction) {
    return cat({u32s({"fifoPart", "fifoSize"}), i32s({"mode"}),
                u32s({"samples", "singlePoint", "singlePointAgain"}), direction, identifier(),
                base()});
}
tLayout cdFIFO() {
    return cat({i32s({"conditionCode"}), u32s({"secondWord"}), identifier(), base()});
}

tLayout digStream() {
    // The brackets are part of four plain names. A list entry would first expect a count, and this
    // layout has none.
    return cat({u32s({"words[0]", "words[1]", "words[2]", "words[3]"}), base()});
}

// The keys must match the class names passed to nameFields character for character. The order of
// the add calls has no effect, as the map sorts its keys.
std::map<std::string, tLayout> makeLayouts() {
    std::map<std::string, tLayout> layouts;
    // emplace keeps the entry that is already there, so a second layout added under the same name
    // would be dropped without notice.
    const auto add = [&layouts](const char* name, tLayout layout) {
        layouts.emplace(name, std::move(layout));
    };

    // Analog input.
    add("nQVELR100::tAIADCSettings",
        cat({identifier(), u32List("values"), u32s({"linkedPrimitiveID"}), base()}));
    add("nQVELR100::tAIDMATapSettings",
        cat({identifier(),
             u32s({"fifoPrimitiveID", "transferCoordinatorPrimitiveID", "bufferDMATapPrimitiveID",
                   "finiteTransferFlag", "bulkTransferFlag"}),
             identifier("secondIdentifier"), u32s({"reserved1", "reserved2"}), base()}));
    add("nQVELR100::tAIDeviceFIFOSettings",
        cat({i32s({"requestMode", "requestSubMode"}),
             u32s({"transferRequestSize", "transferKind", "dmaRequestThreshold", "modelFIFOOption",
                   "linkedPrimitiveID"}),
             identifier(), base()}));
    // The period is four u32 values, named from samplePeriod.high.highWord to
    // samplePeriod.low.lowWord.
    add("nQVELR100::tAIImmediateTapSettings",
        cat({u64s({"readerProcessID"}),
             u32s({"untimedFlag", "attribute8985Flag", "attribute8941Value", "attribute8942Value",
                   "usesWaitForNextSampleClock", "attribute8754Code", "reserved1", "reserved2",
                   "modelValueA", "modelValueB", "modelLastIndexA", "modelLastIndexB", "modelValid",
                   "linkedPrimitiveID", "linkKind"}),
             group("samplePeriod", cat({splitU64("high"), splitU64("low")})),
             u32s({"reserved3", "scanSizeInBytes", "reserved4", "reserved5"}), identifier(),
             base()}));
    add("nQVELR100::tAIInterruptTapSettings",
        cat({identifier(), u32s({"kernelBufferPrimitiveID", "fifoPrimitiveID"}), base()}));
    // With no channels the tape goes from channels.count straight to intervalNanoseconds;
    // otherwise the whole of each scan list entry, extra values included, lies between them.
    add("nQVELR100::tAIScanningFrontEndSettings",
        cat({list("channels", scanListEntry()), u32s({"intervalNanoseconds"}), identifier(),
             u32List("values"), u32s({"linkedPrimitiveID"}), base()}));
    add("nQVELR100::tAISubsystemSettings", cat({identifier(), u32s({"timingFlag"}), base()}));
    // The numbers in names like field28 count the layout's entries, not places on the tape. The
    // two agree up to field45, but identifier is entry 49 and takes six places, and values is
    // entry 50 and takes one for its count plus its elements. With an empty values list, field51
    // is the 56th value. The "field N" names that finish makes do count tape places.
    add("nQVELR100::tAITimingControllerSettings",
        cat({u64s({"readerProcessID"}), u32s({"field2"}), i32s({"field3"}),
             u32s({"untimedFlag", "field5"}), i32s({"field6", "field7", "field8", "field9"}),
             u32s({"field10", "field11", "field12", "field13"}),
             i32s({"field14", "field15", "field16", "field17", "field18", "field19", "field20",
                   "field21", "field22", "field23", "field24", "field25"}),
             u32s({"field26", "field27"}), i32s({"field28"}), u32s({"field29", "field30"}),
             i32s({"field31", "field32", "field33", "field34", "field35", "field36", "field37",
                   "field38", "field39"}),
             u32s({"preTriggerCount", "postTriggerCount", "field42", "field43", "field44",
                   "field45", "linkedPrimitiveID", "linkKindCode", "timeoutCode"}),
             identifier(), u32List("values"), u32s({"field51"}), u64s({"field52"}), base()}));
    add("nQVELR100::tAIWFNSCSettings",
        cat({i32s({"attribute8942Value", "waitModeCode"}),
             u32s({"attribute8941Value", "reserved1", "deviceValue"}), identifier(), base()}));

    // Analog output.
    add("nQVELR100::tAOImmedWriterSettings",
        cat({u32s({"writerFormat", "paced"}),
             group("writerBlock", cat({u32s({"linkedPrimitiveID", "timingPrimitiveID"}),
                                       strings({"factoryClassName"}), u32s({"deviceFlag"})})),
             base()}));
    add("nQVELR100::tAOInterruptWriterSettings",
        cat({u64s({"taskBytes"}), u32s({"transferBytes", "fifoFigure", "constant"}),
             i32s({"continuous"}), u32s({"onBoardOnly", "blockBytes", "notFullCondition"}),
             group("writerBlock", cat({u32s({"timingPrimitiveID", "streamPrimitiveID"}),
                                       strings({"factoryClassName"})})),
             base()}));
    add("nQVELR100::tAORefactorTimingSettings",
        cat({group("record", aoTimingRecord()), identifier(), u32s({"wordA", "wordB", "wordC"}),
             base()}));
    add("nQVELR100::tAOWaitForNextSampleClockSettings",
        cat({u32s({"attribute8941Value", "attribute8942Value"}), i32s({"waitMode"}),
             u32s({"linkedPrimitiveID", "deviceFlag"}), base()}));
    // Each channel takes 12 places: six plain values and an identifier. With the count at place 1,
    // the first dacIndex is at place 2 and the second at place 14.
    add("nQVELR100::tAO_DACSettings",
        cat({list("channels", cat({u32s({"dacIndex"}),
                                   i32s({"updateMode", "referenceKind", "attribute307Flag",
                                         "referenceCode", "offsetCode"}),
                                   identifier()})),
             u32s({"reserved"}), base()}));
    add("nQVELR100::tAO_DMAWriterSettings",
        cat({i32s({"continuousFlag"}), u32s({"attribute6202Value"}),
             group("writerBlock", cat({u32s({"transferCoordinatorPrimitiveID",
                                             "bufferDMATapPrimitiveID", "timingPrimitiveID"}),
                                       strings({"factoryClassName"}), identifier()})),
             base()}));

    // Triggers, change detection, calibration and the board's memory.
    add("nQVELR100::tAnalogTriggerSettings",
        cat({i32s({"sourceSelector", "condition"}), u16s({"firstLevel", "secondLevel"}),
             i32s({"coupling"}), u32s({"channelNumber", "linkedPart"}), identifier(), base()}));
    add("nQVELR100::tChangeDetectionSettings",
        cat({u32s({"firstWord", "secondWord", "thirdWord"}), identifier(),
             u32s({"fourthWord", "fifthWord", "sixthWord", "seventhWord", "eighthWord"}),
             u64s({"wideValue"}), base()}));
    add("nQVELR100::tCalPWMSettings", cat({identifier(), base()}));
    add("nQVELR100::tTemperatureSensorSettings", cat({identifier(), base()}));
    add("nQVELR100::tEEPROMSettings", cat({identifier(), u32s({"linkedPrimitiveID"}), base()}));
    add("nQVELR100::tRefVoltageControllerSettings", cat({identifier(), base()}));
    add("nQVELR100::tRemoteChildDeviceDisablerSettings", cat({guid("device"), base()}));
    add("nQVELR100::tRemotingCalibrationManagerSettings",
        cat({u32s({"productID"}), guid("device"), strings({"calibrationManagerClassName"}),
             base()}));

    // Clocked digital input and output.
    add("nQVELR100::tCDIFIFOSettings", cdFIFO());
    add("nQVELR100::tCDOFIFOSettings", cdFIFO());
    // Empty braces become an empty layout, so for the input class secondIdentifier directly
    // follows mode, while the output class has count and threshold between them.
    add("nQVELR100::tCDIDMATapSettings", cdDMATap({}));
    add("nQVELR100::tCDODMATapSettings", cdDMATap(u32s({"count", "threshold"})));
    add("nQVELR100::tCDIInterruptTapSettings", cdInterruptTap({}));
    add("nQVELR100::tCDOInterruptTapSettings", cdInterruptTap(u32s({"transferCount"})));
    add("nQVELR100::tCDIImmediateTapSettings",
        cdImmediateTap(
            group("samplePeriod", cat({splitU64("integerPart"), splitU64("fraction")}))));
    add("nQVELR100::tCDOImmediateTapSettings", cdImmediateTap({}));

    // The newer boards' counter output and line filters.
    add("nQVELR100::tDravikFREQOUTPrimitiveSettings",
        cat({base(), identifier(), u32s({"slowTimebase"}), u16s({"divider"})}));
    add("nQVELR100::tDravikLineFilterSettings",
        cat({base(), identifier(),
             list("filterEntries", u32s({"lineFamily", "lineNumber", "filterSetting"}))}));

    // The digital library.
    add("nQDIGR110::tImmedDigSettings",
        cat({u32s({"mode"}), identifier(), u32s({"port", "lineMask", "tristate"}), base()}));
    add("nQDIGR100::tDigStreamSettings", digStream());
    add("nQDIGR100::tImmedDigStreamSettings", digStream());

    // The buffer library; the rate is the bits of a double.
    add("nQBUFR100::tBufferInputStreamKernelModeSettings",
        cat({base(), u32s({"accessorDeployment"}), strings({"dispatcherName"})}));
    // As a u64 the rate is printed as its raw bits in decimal: 1000.0 samples per second appears
    // as 4652007308841189376.
    add("nQBUFR100::tBufferInputStreamUserModeSettings",
        cat({base(), u32s({"kernelPrimitiveID", "isContinuous"}),
             u64s({"totalSampleAggregatesToAcquire", "sampleAggregatesPerSecond"}),
             strings({"bufferUpdaterDispatcherName"}),
             u32s({"behavior", "sleepTime", "mainBufferSizeInSampleAggregates",
                   "mirrorBufferSizeInSampleAggregates", "sampleAggregateSizeInBytes",
                   "accessorDeployment", "isOverwritingInMainBufferAllowed"}),
             u64s({"preReferenceTriggerSampleAggregates"}), u32s({"isDAQEventMessagingEnabled"})}));
    add("nQBUFR100::tBufferOutputStreamUserModeSettings",
        cat({base(),
             u32s({"kernelPrimitiveID", "mainBufferSizeInSampleAggregates",
                   "sampleAggregateSizeInBytes", "isRegenerationFromMainBufferAllowed",
                   "accessorDeployment", "useOnlyOnboardMemory",
                   "sampleAggregatesProducedPrimitiveID", "sampleAggregatesProducedControlCode",
                   "deviceFIFOTransferRequestConditionInBytes", "behavior", "sleepTime"})}));
    add("nQBUFR100::tBufferOutputStreamKernelModeSettings",
        cat({base(), u32s({"accessorDeployment"})}));
    add("nQBUFR100::tUserKernelProxyPrimitiveSettings",
        cat({base(), u32s({"linkedPrimitiveID"}), strings({"streamName"})}));
    // The two values ending in Set are ordinary values to the decoder. It does not branch on them,
    // and expects the GUID and the parameter block on the tape whatever they hold.
    add("nQBUFD100::tDMATapPrimitiveSettings",
        cat({base(), u32s({"deviceGUIDSet"}), guid("deviceGUID"), u32s({"configParamBlockSet"}),
             group("configParamBlock",
                   cat({u32s({"version"}), list("attributes", u32s({"key", "value"}))}))}));
    add("nQBUFD100::tDMATransferCoordinatorPrimitiveSettingsEx",
        cat({base(), u32s({"pageLockedBufferSizeInSampleAggregates"}), guid("deviceGUID"),
             u32s({"isContinuous", "runtimeDMATapPrimitiveID", "sampleAggregateSizeInBytes",
                   "isOverTransferInPageLockedBufferAllowed",
                   "observeSampleAggregatesTransferredEvents", "observeTransferCompleteEvents",
                   "observeErrorEvents", "observePauseEvents", "bufferCoordinatorToUse",
                   "transferThresholdInSampleAggregates"}),
             u64s({"totalSampleAggregatesToTransfer"}), u32s({"kernelStreamPrimitiveID"})}));

    // The network stream of a remote calibration.
    add("nQMRT100::tNetworkProxyPrimitiveSettings",
        cat({base(), u32s({"linkedPrimitiveID", "sampleSize", "userModeStreamID", "setting2"}),
             strings({"streamBridgeName", "hostName", "streamName"})}));
    return layouts;
}

// The table is built on the first call; the language makes that initialisation happen once even
// when threads race to it. It is const afterwards, so callers may keep references into it and read
// it together.
const std::map<std::string, tLayout>& layouts() {
    static const std::map<std::string, tLayout> table = makeLayouts();
    return table;
}

// An empty side adds no dot: "" and "identifier" give "identifier", "values[0]" and "" give
// "values[0]", and "identifier" and "guid" give "identifier.guid".
std::string joined(const std::string& prefix, const std::string& name) {
    if (prefix.empty()) return name;
    if (name.empty()) return prefix;
    return prefix + "." + name;
}

// Walks the layout along the tape. It stops at the end of the tape or at a value of another
// kind than the layout's; what the layout has left then is missing.
class tDecoder {
  public:
    explicit tDecoder(const nQOBJ100::tTape& tape) : mTape(tape) {}

    // Does not break off after a stop. The remaining entries are still visited so that _value can
    // put each of their names into missing.
    void walk(const tLayout& layout, const std::string& prefix) {
        for (const auto& entry : layout) _entry(entry, prefix);
    }

    // Since mAt moves only past values that were named, it is also the number of fields so far,
    // and the loop completes the list to one field per tape value. With mAt at 3 on a tape of
    // five, it adds "field 4" and "field 5". Call it once, as the last step.
    tNamedFields finish() {
        for (std::size_t i = mAt; i < mTape.size(); ++i)
            mOut.fields.push_back({"field " + std::to_string(i + 1), valueText(mTape[i])});
        // mOut is a member, so without the move it would be copied.
        return std::move(mOut);
    }

  private:
    void _entry(const tEntry& entry, const std::string& prefix) {
        const std::string name = joined(prefix, entry.name);
        switch (entry.shape) {
            case tShape::kValue:
                _value(name, entry.kind);
                break;
            case tShape::kGroup:
                // A group takes no place on the tape itself; it only lengthens the prefix of its
                // parts.
                walk(entry.parts, name);
                break;
            case tShape::kList:
                _list(entry, name);
                break;
        }
    }

    // False, with the name missing, when the tape has no value of the kind here.
    bool _value(const std::string& name, tStreamValueKind kind) {
        // The bound is tested before the tape is indexed. mStopped stays set once a value fails,
        // so a later entry whose kind happens to fit the unread value is not matched with it.
        if (mStopped || mAt >= mTape.size() || mTape[mAt].kind != kind) {
            mStopped = true;
            mOut.missing.push_back(name);
            return false;
        }
        mOut.fields.push_back({name, valueText(mTape[mAt])});
        ++mAt;
        return true;
    }

    // Elements are read while the tape lasts, never more than it holds: each takes at least
    // one value, so a count beyond the tape cannot run the walk on.
    void _list(const tEntry& entry, const std::string& name) {
        // Without a count the number of elements is unknown, so only the count's own name is
        // reported as missing.
        if (!_value(joined(name, "count"), tStreamValueKind::kU32)) return;
        // An index is kept rather than a pointer, because reading the elements appends to the same
        // vector and may move its contents.
        const std::size_t countField = mOut.fields.size() - 1;
        // _value has already stepped past the count, so it lies one place back.
        const auto count = static_cast<uint32_t>(mTape[mAt - 1].bits);
        uint32_t whole = 0;
        for (; whole < count && mAt < mTape.size(); ++whole) {
            walk(entry.parts, name + "[" + std::to_string(whole) + "]");
            // Leaving before the increment keeps a partly read element out of whole.
            if (mStopped) break;
        }
        // The note is added only when the tape ran out, not when a value of another kind stopped
        // the walk. For example, a count of 3 over pairs with three values left reads one pair and
        // half of the next, and the count's text becomes "3 (the tape holds 1 whole element)".
        if (whole < count && mAt >= mTape.size())
            mOut.fields[countField].text += " (the tape holds " + std::to_string(whole) +
                                            (whole == 1 ? " whole element)" : " whole elements)");
        // Reached when the tape ends exactly between two elements, so that no _value call has
        // failed yet. With a count of 5 and two elements present, the entry "[2]" is reported as
        // missing and stands for all the absent ones.
        if (whole < count && !mStopped) {
            mStopped = true;
            mOut.missing.push_back(name + "[" + std::to_string(whole) + "]");
        }
    }

    // Held by reference, so the tape must outlive the decoder.
    const nQOBJ100::tTape& mTape;
    std::size_t mAt = 0;
    bool mStopped = false;
    tNamedFields mOut;
};

}  // namespace

// The cast to the narrow signed type is what brings back the sign: the bits 0xFFFF print as -1 for
// an i16 and as 65535 for a u16. Strings are not escaped, so a quote inside one appears as it is.
std::string valueText(const nQOBJ100::tStreamValue& value) {
    switch (value.kind) {
        case tStreamValueKind::kString:
            return "\"" + value.text + "\"";
        case tStreamValueKind::kI16:
            return std::to_string(static_cast<int16_t>(value.bits));
        case tStreamValueKind::kI32:
            return std::to_string(static_cast<int32_t>(value.bits));
        default:
            return std::to_string(value.bits);
    }
}

// An unknown class skips the walk and leaves missing empty, just as a complete match does. What
// tells them apart on a tape with values is that each field is then called "field N".
tNamedFields nameFields(const std::string& className, const nQOBJ100::tTape& tape) {
    tDecoder decoder(tape);
    const auto found = layouts().find(className);
    if (found != layouts().end()) decoder.walk(found->second, "");
    return decoder.finish();
}

// The names come out in the map's sorted order, not in the order they were added.
std::vector<std::string> describedClasses() {
    std::vector<std::string> names;
    for (const auto& [name, layout] : layouts()) names.push_back(name);
    return names;
}

}  // namespace nQVELHOST
