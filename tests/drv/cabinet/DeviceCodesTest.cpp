// Device type codes, event codes and the driver records' code lists as the installation's devices
// and loaders use them: a wrong code silently disables a device, so each list is checked whole.
#include "drv/link/DriverConfig.h"
#include "game/devices/DeviceEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace devices;

// Copies a code list of any container or array type into a vector, so that one comparison checks
// length, order and values together.
template <class A>
std::vector<int32_t> V(const A& a)
{
    return std::vector<int32_t>(std::begin(a), std::end(a));
}

TEST(DeviceCodes, TypeCodes)
{
    // A type code joins a class bit with model bits: 0x41000 is the bill class 0x40000 with model
    // bit 0x1000. The BrexaV6 coin system carries the board class, 0x800000, and not the coin
    // class.
    const std::vector<int32_t> types = {DT_PRINTER_ITHACA950, DT_PRINTER_GEN2, DT_BILL_ID003, DT_BILL_SSP, DT_BILL_MEI,
                                        DT_BILL_ICT,          DT_BILL_BSCP,    DT_COIN_VELTO, DT_COIN_BREXAV6,
                                        DT_BOARD_CNTSWBAT};
    EXPECT_EQ(types, (std::vector<int32_t>{0x401000, 0x402000, 0x41000, 0x42000, 0x44000, 0x48000, 0x1040000, 0x81000,
                                           0x802000, 0x801000}));
    // The four classes are separate bits, 0x40000, 0x80000, 0x400000 and 0x800000, which together
    // give 0xCC0000.
    EXPECT_EQ(kClassBill | kClassCoin | kClassTicket | kClassBoard, 0xCC0000);
}

// A code matches when it has every bit of the mask, and further bits do not matter. 0x41802
// therefore matches 0x41002, but 0x41002 lacks 0x800 and does not match 0x41802. Readers must test
// the mask with more bits first.
TEST(DeviceCodes, ReadingACodeByItsBits)
{
    struct Case {
        int32_t code, mask;
        bool matches;
    } cases[] = {
        {0x41802, 0x41802, true},   // ticket in escrow...
        {0x41802, 0x41002, true},   // ...also carries the bill escrow bits: readers test tickets first
        {0x41002, 0x41802, false},
        {0x401001, 0x401001, true}, // the printer's communication error, with its model bit
        {0x402001, 0x401001, false},
        {0x882200, 0x882200, true}, // the BrexaV6 board's relayed coin event
        {0x882200, 0x81200, false},
        {0x81801, 0x81800, true},   // 0x801 before 0x800
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesCode(c.code, c.mask), c.matches) << std::hex << c.code << "/" << c.mask;
    // The link is OK when the class fits and the low twelve bits, which hold the event, are all
    // zero. 0x41001 fails on its event bit, 0x81000 on its class.
    EXPECT_TRUE(IsCommOk(0x41000, kClassBill));
    EXPECT_TRUE(IsCommOk(0x4F000, kClassBill)) << "whatever its model bits";
    EXPECT_FALSE(IsCommOk(0x41001, kClassBill));
    EXPECT_FALSE(IsCommOk(0x81000, kClassBill));
}

// Channels count from 1 and ids go up in twos from 2000 for bills and 3000 for coins: bill channel
// 14 is 2000 + 13 * 2 = 2026. 0 stands for no such channel or id, as for the odd 2005 or a bill id
// asked for as a coin.
TEST(DeviceCodes, MoneyChannelIds)
{
    EXPECT_EQ(BillMcid(1), 2000);
    EXPECT_EQ(BillMcid(14), 2026);
    EXPECT_EQ(BillMcid(15), 0);
    EXPECT_EQ(CoinMcid(1), 3000);
    EXPECT_EQ(CoinMcid(8), 3014);
    EXPECT_EQ(CoinMcid(0), 0);
    EXPECT_EQ(BillChannelOf(2004), 3);
    EXPECT_EQ(BillChannelOf(2005), 0);
    EXPECT_EQ(CoinChannelOf(3014), 8);
    EXPECT_EQ(CoinChannelOf(2000), 0);
}

// Positions matter as much as values, because the lists are indexed by enumerators such as
// VE_COMM_OK. A swapped pair would report one event as another.
TEST(DeviceCodes, DriverRecordCodeLists)
{
    EXPECT_EQ(V(drvcfg::kId003Codes), (std::vector<int32_t>{0x41002, 0x41004, 0x41080, 0x41008, 0x41400, 0x41010, 0x41020,
                                                           0x41040, 0x41100, 0x41200, 0x41001, 0x41000, 0x41802,
                                                           0x41804, 0x41880}));
    EXPECT_EQ(V(drvcfg::ValidatorCodes(DT_BILL_ID003)), V(drvcfg::kId003Codes));
    // The same event bits are joined to each validator's own type code: 0x1040000 with 0x880 here,
    // and 0x44000 with no event bits for the MEI link being OK.
    EXPECT_EQ(V(drvcfg::ValidatorCodes(DT_BILL_BSCP))[drvcfg::VE_TICKET_RETURNED], 0x1040880);
    EXPECT_EQ(V(drvcfg::ValidatorCodes(DT_BILL_MEI))[drvcfg::VE_COMM_OK], 0x44000);
    // This list is shorter than the ID003 one: it has no 0x400 and no ticket codes, so from the
    // fifth entry on the same position means a different event.
    EXPECT_EQ(V(drvcfg::kIctCodes), (std::vector<int32_t>{0x48002, 0x48004, 0x48080, 0x48008, 0x48010, 0x48020, 0x48040,
                                                         0x48100, 0x48200, 0x48001, 0x48000}));
    EXPECT_EQ(V(drvcfg::kPrinterCodes), (std::vector<int32_t>{0x400002, 0x400004, 0x401001, 0x400080, 0x400010, 0x400020}));
    // Codes beginning 0xC1 carry the coin and the bill class bits at once.
    EXPECT_EQ(V(drvcfg::kVeltoCodes),
              (std::vector<int32_t>{0x800040, 0x81002, 0x81020, 0x81040, 0x81004, 0x81010, 0x81000, 0x81001, 0x81080,
                                    0x81200,  0x81100, 0x81400, 0xC1002, 0xC1004, 0xC1080, 0xC1008, 0xC1400, 0xC1010,
                                    0xC1020,  0xC1040, 0xC1100, 0xC1200, 0xC1802, 0xC1804, 0xC1880, 0x81800, 0x81801}));
    EXPECT_EQ(drvcfg::kBrexaV6Codes.size(), 29u);
    EXPECT_EQ(drvcfg::kBrexaV6Codes[drvcfg::BX_TICKET_BARCODE], 0x842804);
    EXPECT_EQ(drvcfg::kBrexaV6Codes[drvcfg::BX_CCTALK_DOWN], 0x882801);
    EXPECT_EQ(V(drvcfg::kCntSwBatCodes),
              (std::vector<int32_t>{0x801040, 0x801022, 0x801024, 0x801000, 0x801001, 0x801030, 0x801028}));
}

// Pins the byte offsets of fields within the settings blocks. A field added, resized or padded in
// front of one of them moves it and fails here.
TEST(DeviceCodes, SettingsBlocksHaveTheBoardsLayout)
{
    EXPECT_EQ(offsetof(drvcfg::VeltoSettings, coinWays), 8u);
    EXPECT_EQ(offsetof(drvcfg::VeltoSettings, billEnabled), 13u);
    EXPECT_EQ(offsetof(drvcfg::VeltoSettings, recycleChannel), 22u);
    EXPECT_EQ(offsetof(drvcfg::VeltoSettings, holdInEscrow), 24u);
    EXPECT_EQ(offsetof(drvcfg::VeltoSettings, setting), 32u);
    EXPECT_EQ(offsetof(drvcfg::BrexaV6Settings, pwmMax), 39u);
}

} // namespace
