// The DUNEL key deck's door commands: the bytes and the check byte the deck expects.
#include "drv/input/codec/KeyDeckDoor.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyDeckDoor, CommandsCarryTheMaskedSumAsCheckByte)
{
    EXPECT_EQ(keydeck::DoorCommand(false), (std::array<uint8_t, 3>{0x4F, 0x49, 0x58}));
    EXPECT_EQ(keydeck::DoorCommand(true), (std::array<uint8_t, 3>{0x4F, 0x4A, 0x59}));
    // The sum's high bits never reach the check byte, which stays printable.
    EXPECT_EQ(keydeck::CheckByte(0xFF, 0xFF), 0x7E);
    EXPECT_EQ(keydeck::CheckByte(0x00, 0x00), 0x40);
}

} // namespace
