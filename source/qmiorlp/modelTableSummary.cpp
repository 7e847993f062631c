// A printable summary of the device model table, for tools that load the plug-in and want to
// show which boards it knows without including its headers.
#include "qmiorlp/modelTableSummary.h"

#include <cinttypes>
#include <cstdio>

#include "qmiorlp/tDeviceModelRecord.h"

namespace {

using namespace nQVELRLP100;

// The list ends at its first null pointer, so the index of that pointer is the count. A null list
// is tested first because indexing it would be undefined; it counts as empty.
uint32_t countEntries(tModelChannelList list) {
    uint32_t count = 0;
    if (list != nullptr)
        while (list[count] != nullptr) ++count;
    return count;
}

// Lists may mix descriptor kinds, so a plain entry count would be too high: an entry counts only
// if it is digital and its lineFlag is nonzero.
uint32_t countLines(tModelChannelList list) {
    uint32_t count = 0;
    if (list != nullptr)
        for (; *list != nullptr; ++list)
            if ((*list)->kind == kChannelKindDigital && (*list)->lineFlag != 0) ++count;
    return count;
}

// The tag's characters without its leading spaces.
void tagText(uint32_t tag, char (&text)[5]) {
    // The lowest byte is the first character, so 0x42412020 reads as two spaces, 'A', 'B' and
    // gives "AB". Spaces after the first other character stay. Four characters and the terminator
    // just fill the array.
    int length = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        if (c != ' ' || length > 0) text[length++] = c;
    }
    text[length] = '\0';
}

}  // namespace

extern "C" uint32_t qvelruWriteDeviceModelTable(FILE* out) {
    if (out == nullptr) return 0;
    // The widths must match the row format below: "0x", four hex digits and two spaces take the
    // eight columns of "%-7s ".
    std::fprintf(out, "%-10s %-7s %-6s %-5s %-12s %-12s %-6s %s\n", "model", "product", "engine",
                 "line", "AI", "AO", "lines", "counters");
    for (const tDeviceModelRecord* record : kDeviceModelTable) {
        char engine[5];
        char line[5];
        tagText(record->engineTag, engine);
        tagText(record->generationTag, line);
        const tModelRoutingRecord* routing = record->routing;
        const tModelAIRecord* ai = record->analogInput;
        char aiText[16];
        // Every table record needs an analog input with a front end and an ADC, since these
        // pointers are followed unchecked.
        std::snprintf(aiText, sizeof aiText, "%" PRIu32 " x %" PRIu32 "-bit", ai->channelCount,
                      ai->frontEnd->adc->resolution);
        // This text stays when the model has no analog output record.
        char aoText[16] = "none";
        if (record->analogOutput != nullptr)
            std::snprintf(aoText, sizeof aoText, "%" PRIu32 " x %" PRIu32 "-bit",
                          countEntries(routing->aoChannels), record->analogOutput->resolution);
        std::fprintf(out,
                     "%-10s 0x%04" PRIX32 "  %-6s %-5s %-12s %-12s %-6" PRIu32 " %" PRIu32 "\n",
                     record->modelName, record->productId, engine, line, aiText, aoText,
                     countLines(routing->portsAndLines), countEntries(routing->counters));
    }
    return kDeviceModelCount;
}
