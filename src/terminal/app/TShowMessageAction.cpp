/*
 * Turns a fired action, meaning its name and the number it carries, into the texts, message ids
 * and display time of one box. Execute drops the action when the record is disabled or lacks an
 * object it needs, then unpacks the number; the decision function returns either a show, which
 * goes to the system GUI, or nothing. The decision functions look up no module or parameter
 * themselves: what the message box needs from the station comes in through the context built for
 * that one call.
 */
#include "app/TShowMessageAction.h"

#include "app/TSystemGUI.h"
#include "db/ILangMessageSource.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "game/client/TAnyGameClient.h"
#include "sas/protocol/SASTicketCodes.h"

namespace station {

// Texts and ids are both compared, so a row given as an id differs from the same words given as
// text.
bool MessageShow::operator==(const MessageShow& other) const
{
    for (int i = 0; i < 3; ++i)
        if (rows[i] != other.rows[i] || ids[i] != other.ids[i])
            return false;
    return ms == other.ms;
}

// Only even numbers count: 3000 and 3014 are coins, 3001 and 3016 are not. The unknown type -1
// fails the lower bound, so a payment of unknown type keeps its box.
bool IsCoinMoneyType(int64_t moneyType)
{
    return moneyType >= 3000 && moneyType <= 3014 && moneyType % 2 == 0;
}

namespace {

// The display time stands between the three texts and the three ids. All four numbers have the
// same type, so a swapped pair would compile unnoticed.
MessageShow Show(std::string title, std::string line1, std::string line2, int32_t ms, int32_t idTitle, int32_t id1,
                 int32_t id2)
{
    MessageShow show;
    show.rows[0] = std::move(title);
    show.rows[1] = std::move(line1);
    show.rows[2] = std::move(line2);
    show.ms = ms;
    show.ids[0] = idTitle;
    show.ids[1] = id1;
    show.ids[2] = id2;
    return show;
}

// Without a formatter in the context the credits come out as a bare number. The currency sign is
// left to the callers.
std::string Amount(const MessageContext& context, int64_t credits)
{
    if (context.amountText != nullptr)
        return context.amountText(context.amountSelf, credits);
    return MyUtils::IntToStr(credits);
}

// With no message function in the context, the default stands in only when withDefault is true;
// otherwise the text is empty.
std::string Message(const MessageContext& context, int32_t id, const std::string& defaultText, bool withDefault)
{
    if (context.message != nullptr)
        return context.message(context.messageSelf, id, defaultText, withDefault);
    return withDefault ? defaultText : std::string();
}

bool IsPayCompleted(const std::string& action) { return action == "OnPayInCompleted" || action == "OnPayOutCompleted"; }
bool IsPayError(const std::string& action) { return action == "OnErrorPayIN" || action == "OnErrorPayOUT"; }
// The printer's reasons a cash-out or an owed ticket waits for, by the fault the value carries:
// message 2364 + fault.
std::string PrinterFaultText(const MessageContext& context, int64_t fault)
{
    static const char* const kDefaults[] = {"Ticket printer ready",      "Ticket printer: paper out",
                                            "Ticket printer: paper jam", "Ticket printer: print head up",
                                            "Ticket printer: chassis open", "Ticket printer not ready"};
    // Must come before the range check, which would turn 6 into 5 and report a printer that is not
    // ready. The sum used below does not fit either: 2364 + 6 is 2370, the owed-ticket text, while
    // this message is 2371.
    if (fault == kTicketValidationFault)
        return Message(context, kTicketValidationMessage, "Ticket: no number from the host yet", true);
    // A fault outside 1 to 5, zero included, reads as 5, which also keeps the index inside the
    // table. Fault 2 gives message 2366, paper jam; fault 9 gives 2369, not ready.
    const int64_t index = fault >= 1 && fault <= 5 ? fault : 5;
    return Message(context, static_cast<int32_t>(kPrinterFaultMessage + index), kDefaults[index], true);
}

// Records whose value row is an amount of money with the currency sign.
bool IsAmountNotice(const std::string& action)
{
    return action == "ClientBetRaisedToMinimum" || action == "ClientBetsGivenBack";
}

} // namespace

std::optional<MessageShow> DecideMessageShow(int32_t t, int32_t a, int32_t b, int32_t ms, const std::string& action,
                                             int64_t v, const MessageContext& context)
{
    if (action == "TicketOwed") {
        // The value packs the credits owed together with the printer's fault. The record's own ids
        // are not used for this action.
        const uint64_t credits = sasticket::OwedCredits(v);
        if (credits == 0)
            return std::nullopt;
        return Show("",
                    Message(context, kTicketOwedMessage, "A ticket is owed to you:", true) + " " +
                        Amount(context, static_cast<int64_t>(credits)) + " " + context.currencySign,
                    PrinterFaultText(context, sasticket::OwedFault(v)), ms, 0, 0, 0);
    }
    if (t == -2) {
        if (v == 0)
            return std::nullopt;
        return Show(MyUtils::IntToStr(v), "", "", ms, 0, a, b);
    }
    if (a == -2) {
        if (action == "SACalculateWinsExit")
            return std::nullopt;
        // Stands before the zero test below, so a completed payment of 0 still gets its box.
        if (IsPayCompleted(action)) {
            if (IsCoinMoneyType(context.lastMoneyType))
                return std::nullopt;
            // Keeps the low 32 bits as an unsigned number. Carried in a 32-bit pointer, 3000000000
            // arrives as -1294967296, and this step restores it.
            const int64_t credits = static_cast<int64_t>(static_cast<uint32_t>(v));
            return Show(Message(context, t, "", false), Amount(context, credits) + " " + context.currencySign, "", ms,
                        0, 0, 0);
        }
        // Fixed text that needs neither the ids nor the value. After the zero test it would be
        // lost whenever the action carries 0.
        if (action == "SACloseBetsEnter")
            return Show("", MyUtils::ToUpper(Message(context, 221, "BETS ARE CLOSED", true)), "", ms, 0, 0, 0);
        if (v == 0)
            return std::nullopt;
        return Show("", MyUtils::IntToStr(v), "", ms, t, 0, a);
    }
    if (b == -2) {
        if (IsAmountNotice(action)) {
            if (v <= 0)
                return std::nullopt;
            return Show("", "", Amount(context, v) + " " + context.currencySign, ms, t, a, 0);
        }
        if (action == "CashOutRefused")
            return Show("", "", PrinterFaultText(context, v), ms, t, a, 0);
        if (action == "TicketInRefused")
            return Show("", "", sasticket::RefusalText(v), ms, t, a, 0);
        if (IsPayError(action)) {
            // A payment error is reported even without an amount, where the general rule below
            // would drop the box.
            if (v == 0)
                return Show("", "", "Unknown Amount", ms, t, a, 0);
            return Show("", "", Amount(context, v), ms, t, a, 0);
        }
        if (v == 0)
            return std::nullopt;
        return Show("", "", MyUtils::IntToStr(v), ms, t, a, 0);
    }
    return Show("", "", "", ms, t, a, b);
}

// Whichever id is the marker, the number takes the first row in place of the title id. Without a
// marker the value is not read, so an action carrying 0 still shows its messages.
std::optional<MessageShow> DecidePopupShow(int32_t t, int32_t a, int32_t b, int32_t ms, int64_t v)
{
    if (t != -2 && a != -2 && b != -2)
        return Show("", "", "", ms, t, a, b);
    if (v == 0)
        return std::nullopt;
    return Show(MyUtils::IntToStr(v), "", "", ms, 0, a, b);
}

} // namespace station

TShowMessageAction::TShowMessageAction(int32_t titleId, int32_t line1Id, int32_t line2Id, int32_t ms,
                                       TSystemGUI* owner)
    : wsfwk_sdl2::TActionHandler(owner, 1),
      mpGui(owner),
      mTitleId(titleId),
      mLine1Id(line1Id),
      mLine2Id(line2Id),
      mShowMs(ms)
{
    if (wsfwk_sdl2::TApplication* app = gApplication) {
        // Both modules are looked up once, here. If the language messages are not found at this
        // moment, Execute stays silent for the life of the record.
        mpLangMessages = dynamic_cast<ILangMessageSource*>(app->FindModule("LangMessages1"));
        mpGameClient = dynamic_cast<TAnyGameClient*>(app->FindModule("GameClient1"));
    }
}

// Built anew for each fired action, so the money type and currency are those of that moment. It
// holds plain pointers to this record and must not outlive it.
station::MessageContext TShowMessageAction::Context() const
{
    station::MessageContext context;
    context.lastMoneyType = mpGui != nullptr ? mpGui->GetLastMoneyType() : -1;
    if (wsfwk_sdl2::TApplication* app = gApplication)
        if (wsfwk_sdl2::TAppParam* currency = app->GetParam("BILL_CURRENCY", 15))
            context.currencySign = currency->AsString();
    context.amountSelf = this;
    // The lambda captures nothing, as it must to convert to a plain function pointer; the record
    // comes back in through self.
    context.amountText = [](const void* self, int64_t credits) {
        const auto* record = static_cast<const TShowMessageAction*>(self);
        return record->mpGui != nullptr ? record->mpGui->AmountText(credits, record->mpGameClient)
                                        : MyUtils::IntToStr(credits);
    };
    context.messageSelf = this;
    context.message = [](const void* self, int32_t id, const std::string& defaultText, bool withDefault) {
        const auto* record = static_cast<const TShowMessageAction*>(self);
        if (record->mpLangMessages == nullptr)
            return withDefault ? defaultText : std::string();
        if (withDefault)
            return record->mpLangMessages->GetMessage(id, defaultText);
        return record->mpGui != nullptr ? record->mpGui->FindMessageText(id) : std::string();
    };
    return context;
}

void TShowMessageAction::Execute(std::string name, void* data)
{
    if (mpLangMessages == nullptr || mpGui == nullptr || !IsEnabled())
        return;
    // One box for one state: while the station's state has the box (a lock: the database away,
    // an attendant's lock), an action's message would show for one pass and flip back, again at
    // each of an error state's reminders.
    if (mpGui->IsStationStateShown())
        return;
    // The pointer is itself the number and is never dereferenced. Going through intptr_t keeps the
    // sign of a negative value.
    const auto value = static_cast<int64_t>(reinterpret_cast<intptr_t>(data));
    const auto show = station::DecideMessageShow(mTitleId, mLine1Id, mLine2Id, mShowMs, name, value, Context());
    if (show)
        mpGui->ShowMessage(show->rows[0], show->rows[1], show->rows[2], show->ms, show->ids[0], show->ids[1],
                           show->ids[2]);
}

// The action's name is ignored, so none of the message box's special cases apply. The station's
// state is not asked either: a popup can appear while that state has the message box.
void TShowPopupMessageAction::Execute(std::string /*name*/, void* data)
{
    if (mpLangMessages == nullptr || mpGui == nullptr || !IsEnabled())
        return;
    const auto value = static_cast<int64_t>(reinterpret_cast<intptr_t>(data));
    const auto show = station::DecidePopupShow(mTitleId, mLine1Id, mLine2Id, mShowMs, value);
    if (show)
        mpGui->ShowPopupMessage(show->rows[0], show->rows[1], show->rows[2], show->ms, show->ids[0], show->ids[1],
                                show->ids[2]);
}
