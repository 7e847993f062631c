// A calibration-data retriever created by class name through the object broker, as the experts
// create it, and deleted through its class.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "qobj/tClass.h"
#include "qobj/tObject.h"

namespace nQVELRU_TEST {

template <class tInterface>
class tBrokered {
  public:
    explicit tBrokered(const char* className) {
        int32_t status = 0;
        mClass = nQOBJ100::tClass::forName(className, status);
        if (mClass != nullptr) mObject = mClass->newInstance(status);
        mInterface = nQOBJ100::checkedCast<tInterface>(mObject);
        EXPECT_EQ(status, 0);
        EXPECT_NE(mInterface, nullptr) << className;
    }
    ~tBrokered() {
        int32_t status = 0;
        if (mObject != nullptr) mClass->deleteInstance(mObject, status);
    }
    tBrokered(const tBrokered&) = delete;
    tBrokered& operator=(const tBrokered&) = delete;

    tInterface* operator->() const { return mInterface; }
    tInterface& operator*() const { return *mInterface; }
    nQOBJ100::tObject* object() const { return mObject; }

  private:
    nQOBJ100::tClass* mClass = nullptr;
    nQOBJ100::tObject* mObject = nullptr;
    tInterface* mInterface = nullptr;
};

}  // namespace nQVELRU_TEST
