// Reads one file of the install folder's "fpgaFiles/" whole into memory.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "qhost/tMemBlockReferenceBase.h"
#include "qstat/tStatus2.h"

namespace nQVELP100 {

class tFileReader {
  public:
    tFileReader() = default;
    ~tFileReader() { release(); }
    tFileReader(const tFileReader&) = delete;
    tFileReader& operator=(const tFileReader&) = delete;

    // The value "Path" of the framework's 32-bit installation key (with its separator at the
    // end), read through a status record.
    static void readInstallFolder(std::u16string& result, nQSTAT100::tStatus2& status);

    // The bytes of install folder + "fpgaFiles/" + name, where each byte of the name becomes
    // one 16-bit character. Null on failure, with size 0 and nothing left open. After a
    // success the reader holds the open stream and the block until release(); an empty file
    // answers a valid pointer with size 0.
    uint8_t* readFile(const std::string& name, uint32_t& size, nQSTAT100::tStatus2& status);

    FILE* getStream() const { return mStream; }
    tMemBlockReferenceBase& getBlock() { return mBlock; }
    // What the owner does once it has used the bytes: closes the stream and frees the block
    // when its size is not 0.
    void release();

  private:
    uint8_t* _fail();

    tMemBlockReferenceBase mBlock;
    FILE* mStream = nullptr;
};

}  // namespace nQVELP100
