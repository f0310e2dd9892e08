#pragma once
// Message records of the player screen: one per action the player must see in a box. The record
// holds the message ids of the box's title, line 1 and line 2 and the display time; Execute turns
// the fired action (its name and value) into one show of the system GUI's message box
// (TShowMessageAction) or of its popup box near the last touch (TShowPopupMessageAction).
//
// Ids: above 0 the row shows that message of the current language; 0 and -1 name no message; -2
// marks the row that carries the action's value (an amount or a number).
//
// Execute runs on the queue the record is registered on (the draw thread).
#include "fwk/core/TActionHandler.h"

#include <cstdint>
#include <optional>
#include <string>

class TSystemGUI;
class TAnyGameClient;
class ILangMessageSource;

namespace station {

// One show of a box: three row texts, the display time and the rows' text ids.
struct MessageShow {
    std::string rows[3];
    int32_t ms = 0;
    int32_t ids[3] = {0, 0, 0};
    bool operator==(const MessageShow& other) const;
};

// What the record needs to know about the station when it fires.
struct MessageContext {
    int64_t lastMoneyType = -1;        // the last pay-in's or payout's money type, -1 unknown
    std::string currencySign;          // "BILL_CURRENCY"
    // The amount of a credit value as text (money, fixed decimals); the value unchanged when empty.
    std::string (*amountText)(const void* self, int64_t credits) = nullptr;
    const void* amountSelf = nullptr;
    // Message text in the current language: with a default (stores it when missing), or the
    // table's text only (empty when the table has none).
    std::string (*message)(const void* self, int32_t id, const std::string& defaultText, bool withDefault) = nullptr;
    const void* messageSelf = nullptr;
};

// The printer's faults' messages are this id plus the fault (1 paper out ... 5 not ready).
constexpr int32_t kPrinterFaultMessage = 2364;
// "A ticket is owed to you:", before the amount a ticket still to print owes the player.
constexpr int32_t kTicketOwedMessage = 2370;
// A cash-out refused because its ticket has no validation number from the host (the SAS module's
// fault code after the printer's five) and its message.
constexpr int64_t kTicketValidationFault = 6;
constexpr int32_t kTicketValidationMessage = 2371;

// True for the coin money types, which raise no pay-in or payout box each.
bool IsCoinMoneyType(int64_t moneyType);

// The show of a message-box record for the fired action, or none.
std::optional<MessageShow> DecideMessageShow(int32_t titleId, int32_t line1Id, int32_t line2Id, int32_t ms,
                                             const std::string& action, int64_t value, const MessageContext& context);
// The show of a popup record, or none.
std::optional<MessageShow> DecidePopupShow(int32_t titleId, int32_t line1Id, int32_t line2Id, int32_t ms,
                                           int64_t value);

} // namespace station

class TShowMessageAction : public wsfwk_sdl2::TActionHandler {
public:
    TShowMessageAction(int32_t titleId, int32_t line1Id, int32_t line2Id, int32_t ms, TSystemGUI* owner);
    void Execute(std::string name, void* data) override;

    int32_t GetTitleId() const { return mTitleId; }
    int32_t GetLine1Id() const { return mLine1Id; }
    int32_t GetLine2Id() const { return mLine2Id; }
    int32_t GetShowMs() const { return mShowMs; }

protected:
    station::MessageContext Context() const;

    TSystemGUI* mpGui;
    TAnyGameClient* mpGameClient = nullptr;
    ILangMessageSource* mpLangMessages = nullptr;
    int32_t mTitleId;
    int32_t mLine1Id;
    int32_t mLine2Id;
    int32_t mShowMs;
};

class TShowPopupMessageAction : public TShowMessageAction {
public:
    using TShowMessageAction::TShowMessageAction;
    void Execute(std::string name, void* data) override;
};
