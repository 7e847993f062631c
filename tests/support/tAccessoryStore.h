// A board in the configuration store stand-in with accessories cabled to it, and the hardware
// configuration over the store's storage, as the accessory experts and the physical channel
// mapper find them. Build it after the stand-ins were reset and let it go before the fixture
// checks that no store reference is left.
#pragma once
#include <cstdint>

#include "cfgdb/testing.h"
#include "qhwc/tQDCConfiguration.h"
#include "qhwc/testing.h"
#include "qobj/tGUID.h"

namespace nQVELRU_TEST {

class tAccessoryStore {
  public:
    using tObjectID = nCFGDB::testing::tObjectID;

    static constexpr uint32_t kProductID = 0x58C00010;
    static constexpr uint32_t kBoardConnector = 0x58C00021;
    static constexpr uint32_t kAccessoryObject = 0x20C0001F;
    static constexpr uint32_t kBoardObject = 0x20C0001E;
    static constexpr uint32_t kChildList = 0xEEC00020;
    static constexpr uint32_t kAccessoryDeviceExpert = 0x58C00015;

    struct tAccessory {
        nQOBJ100::tGUID guid;
        nQOBJ100::tGUID connectionGUID;
        tObjectID device = 0;
        tObjectID connection = 0;
    };

    static nQOBJ100::tGUID guidNumbered(uint8_t n) {
        return nQOBJ100::tGUID(0xACCE5500u + n, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, n});
    }

    // The board, known to the storage by its GUID too, and the configuration opened over it.
    explicit tAccessoryStore(uint32_t boardProductID) : boardGUID(guidNumbered(0)) {
        board = nCFGDB::testing::addDevice(u"", boardGUID, u"Dev1");
        nCFGDB::testing::setU32Property(board, kProductID, boardProductID);
        nCFGDB::testing::addConnectionObject(u"", boardGUID, board);
        nCFGDB::IcfgdbStorage* storage = nullptr;
        nCFGDB::testing::objectFor(board)->getStorage(&storage);
        nQSTAT100::tStatus2 status;
        hardware.initialize2(storage, status);
        if (storage != nullptr) storage->Release();
    }
    ~tAccessoryStore() {
        nQSTAT100::tStatus2 status;
        hardware.finalize(status);
    }
    tAccessoryStore(const tAccessoryStore&) = delete;
    tAccessoryStore& operator=(const tAccessoryStore&) = delete;

    // An accessory of the product cabled to the board connector, through a connection object
    // that names the connector, the accessory and the board.
    tAccessory cable(uint32_t accessoryProductID, uint32_t connector) {
        tAccessory made;
        made.guid = guidNumbered(static_cast<uint8_t>(++mCabled * 2));
        made.connectionGUID = guidNumbered(static_cast<uint8_t>(mCabled * 2 + 1));
        made.device = nCFGDB::testing::addDevice(u"", made.guid, u"Acc");
        nCFGDB::testing::setU32Property(made.device, kProductID, accessoryProductID);
        nCFGDB::testing::addConnectionObject(u"", made.guid, made.device);
        made.connection = nCFGDB::testing::addObject(u"");
        nCFGDB::testing::setU32Property(made.connection, kBoardConnector, connector);
        nCFGDB::testing::setObjectProperty(made.connection, kAccessoryObject, made.device);
        nCFGDB::testing::setObjectProperty(made.connection, kBoardObject, board);
        nCFGDB::testing::addConnectionObject(u"", made.connectionGUID, made.connection);
        nQHWC100::testing::addConnectedAccessory(boardGUID, made.guid, made.connectionGUID);
        return made;
    }

    // A child of the connection object: of the passed-over class, or deciding by 0x58C00015.
    static tObjectID addPassedOverChild(const tAccessory& accessory) {
        const tObjectID child = nCFGDB::testing::addObject(u"");
        nCFGDB::testing::addClassMembership(
            child, nQOBJ100::tGUID(0xF217FAF1, 0x4D84, 0x3FD9,
                                   {0x39, 0xE8, 0xCF, 0x0A, 0xF3, 0xA0, 0xEE, 0x83}));
        nCFGDB::testing::addChild(accessory.connection, kChildList, child);
        return child;
    }
    static tObjectID addDecidingChild(const tAccessory& accessory, uint32_t wantsExpert) {
        const tObjectID child = nCFGDB::testing::addObject(u"");
        nCFGDB::testing::setU32Property(child, kAccessoryDeviceExpert, wantsExpert);
        nCFGDB::testing::addChild(accessory.connection, kChildList, child);
        return child;
    }

    const nQOBJ100::tGUID boardGUID;
    tObjectID board = 0;
    nQHWC100::tQDCConfiguration hardware;

  private:
    uint32_t mCabled = 0;
};

}  // namespace nQVELRU_TEST
