// The services the SAS engine uses of the station: parameters by name, the clock, money as text
// and in words, player messages and sounds.
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"
#include "sas/SASPollResponses.h"
#include "sas/TSASModule.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
constexpr int kAnyDomain = 15;

// The parameter of that name in any domain; null when there is none.
wsfwk_sdl2::TAppParam* FindSasParam(wsfwk_sdl2::TApplication* app, const std::string& name)
{
    // A parameter that exists but is null counts as missing, and so does any name while there is
    // no application.
    wsfwk_sdl2::TAppParam* param = app != nullptr ? app->GetParam(name, kAnyDomain) : nullptr;
    return param != nullptr && !param->IsNull() ? param : nullptr;
}

// Two to four decimal digits at text[at], or -1.
int SasDigits(const std::string& text, size_t at, size_t count)
{
    // The length is checked first, so a short text gives -1 instead of a read past its end: "0305"
    // has no four digits at position 4.
    if (text.size() < at + count)
        return -1;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        // Signs and blanks are refused too, which a library conversion would let through.
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

struct CurrencyWord {
    // Compared as a whole, blanks included, so the entry " $ " does not match a plain "$".
    const char* code;
    const char* word;
};
// The currency's word on a ticket; any other code is its own word. Pound sterling answers to its
// code and to the misspelt one older installations carry.
const CurrencyWord kCurrencyWords[] = {
    {"EUR", "EURO"}, {"USD", "DOLLARS"}, {"CSD", "DINARA"}, {"GBP", "POUNDS"}, {"GPB", "POUNDS"},
    {"RUR", "RUBLE"}, {"RON", "LEI"},    {"BAM", "MARKA"},  {"AUD", "DOLLARS"}, {"HRK", "KUNA"},
    {" $ ", "PESOS"}, {"ALL", "LEKE"},
};
} // namespace

int TSASModule::GetParamText(const std::string& name, std::string* out)
{
    wsfwk_sdl2::TAppParam* param = FindSasParam(App(), name);
    // On a miss the output keeps what the caller put there. Callers rely on that by setting their
    // default first, as IsCashoutTicketEnabled does.
    if (param == nullptr) {
        Logf(LOG_ERROR, 0, "SAS WARNING: PARAM %s does not exist", name.c_str());
        return 0;
    }
    if (out != nullptr)
        *out = param->AsString();
    return 1;
}

int TSASModule::GetParamInt(const std::string& name, int* out)
{
    wsfwk_sdl2::TAppParam* param = FindSasParam(App(), name);
    if (param == nullptr) {
        Logf(LOG_ERROR, 0, "SAS WARNING PARAM %s does not exist", name.c_str());
        return 0;
    }
    if (out != nullptr)
        *out = static_cast<int>(param->AsInt(0));
    return 1;
}

int TSASModule::GetParamInt64(const std::string& name, uint64_t* out)
{
    wsfwk_sdl2::TAppParam* param = FindSasParam(App(), name);
    if (param == nullptr) {
        Logf(LOG_ERROR, 0, "SAS WARNING PARAM %s does not exist", name.c_str());
        return 0;
    }
    if (out != nullptr) {
        const std::string text = param->AsString();
        char* end = nullptr;
        // Text without leading digits gives 0 and "12abc" gives 12. The minus sign is tested
        // separately because strtoull accepts it and would turn "-5" into a huge positive number.
        const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
        *out = (end == text.c_str() || text[0] == '-') ? 0 : static_cast<uint64_t>(value);
    }
    return 1;
}

int TSASModule::CreateParam(const std::string& name, const std::string& value, bool station, int logChanges)
{
    // The station flag picks the APPLICATION domain, otherwise it is CACHE. The last argument is
    // the inverse of logChanges: 0 is passed on as true.
    if (wsfwk_sdl2::TApplication* app = App())
        app->CreateParam(name, value, station ? APPLICATION : CACHE, std::string(), std::string(), logChanges == 0);
    return 1;
}

bool TSASModule::IsParamEqual(const std::string& name, const std::string& value)
{
    std::string text;
    // A missing parameter equals nothing, not even an empty value, and every such miss writes an
    // error line.
    return GetParamText(name, &text) == 1 && text == value;
}

void TSASModule::GetDateTimeText(std::string* date, std::string* time)
{
    const std::time_t now = MyUtils::Time().Now();
    std::tm tm{};
    // The time is broken down as UTC, matching timegm in SetDateTime. 5 March 2024, 14:07:09 gives
    // "03052024" and "140709"; tm counts months from 0 and years from 1900, hence the additions.
    gmtime_r(&now, &tm);
    char d[40], t[40];
    std::snprintf(d, sizeof d, "%02d%02d%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    std::snprintf(t, sizeof t, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (date != nullptr)
        *date = d;
    if (time != nullptr)
        *time = t;
}

void TSASModule::SetDateTime(const std::string& date, const std::string& time)
{
    // Just the value "0" blocks the host. A missing parameter does not equal "0", so the time may
    // then be set.
    if (IsParamEqual("SAS_TIME_CONTROL", "0")) {
        Logf(sas::kLogPlain, 0, "SAS:TIME SET DISABLED IN CONFIGURATION(%s %s)", date.c_str(), time.c_str());
        return;
    }
    std::tm tm{};
    // A field that is not all digits comes back as -1 and needs no test of its own: the month
    // becomes -2, the year is worked back to -1, and the range check below refuses both.
    tm.tm_mon = SasDigits(date, 0, 2) - 1;
    tm.tm_mday = SasDigits(date, 2, 2);
    tm.tm_year = SasDigits(date, 4, 4) - 1900;
    tm.tm_hour = SasDigits(time, 0, 2);
    tm.tm_min = SasDigits(time, 2, 2);
    tm.tm_sec = SasDigits(time, 4, 2);
    // The host's text is checked field by field: a date that does not exist never reaches the
    // clock (the normalisation of timegm would move it silently).
    const int year = tm.tm_year + 1900;
    // Centuries are leap years just when 400 divides them: 2000 is, 2100 is not. So "02292024"
    // passes and "02292023" is refused.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int monthDays[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be tested before it is used as an index into monthDays. The exact lengths
    // refuse text with anything trailing, which the field reads would not notice.
    if (date.size() != 8 || time.size() != 6 || tm.tm_mon < 0 || tm.tm_mon > 11 || year < 1970 || year > 9999 ||
        tm.tm_mday < 1 || tm.tm_mday > monthDays[tm.tm_mon] || tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 ||
        tm.tm_min > 59 || tm.tm_sec < 0 || tm.tm_sec > 59) {
        Logf(sas::kLogWarn, 0, "SAS: TIME SET refused: \"%s %s\" is no date and time", date.c_str(), time.c_str());
        return;
    }
    std::printf("BEFORE: TIME IS %ud\n", MyUtils::Time().Ticks());
    // timegm reads the fields as UTC. Any result other than 0 means that the clock was not
    // changed, and this is logged instead of the success line.
    const int result = MyUtils::Commands().SetClock(timegm(&tm));
    std::printf("AFTER: TIME IS %ud\n", MyUtils::Time().Ticks());
    if (result != 0) {
        Logf(sas::kLogWarn, 0, "SAS: TIME SET %s %s not carried out (the clock was not changed)", date.c_str(),
             time.c_str());
        return;
    }
    Logf(sas::kLogPlain, 0, "SAS:TIME SET %s %s", date.c_str(), time.c_str());
}

std::string TSASModule::FormatSASDate(const std::string& date)
{
    // Turns month-first into day-first: "03052024" becomes "05/03/2024". A shorter text is
    // returned unchanged, since substr would throw on a start past its end.
    if (date.size() < 8)
        return date;
    return date.substr(2, 2) + "/" + date.substr(0, 2) + "/" + date.substr(4, 4);
}

std::string TSASModule::FormatAmount(uint64_t cents, bool withCurrency)
{
    char text[48];
    // Integer arithmetic avoids rounding, and the two-digit field keeps the zero: 12305 gives
    // "123.05" and 7 gives "0.07".
    std::snprintf(text, sizeof text, "%" PRIu64 ".%02u", cents / 100, static_cast<unsigned>(cents % 100));
    std::string out = text;
    if (withCurrency) {
        std::string currency;
        GetParamText("BILL_CURRENCY", &currency);
        out += " " + currency;
    }
    return out;
}

int TSASModule::GetCurrencyText(uint64_t cents, std::string* out)
{
    const std::string units = MyUtils::NumberToWords(std::to_string(cents / 100));
    // Whole units and the rest are worded separately: 1205 gives the words for 12 and for 5, while
    // 1200 leaves this empty and the text ends in "NO CENTS".
    const std::string hundredths = cents % 100 == 0 ? std::string() : MyUtils::NumberToWords(std::to_string(cents % 100));
    std::string word;
    GetParamText("BILL_CURRENCY", &word);
    for (const CurrencyWord& entry : kCurrencyWords)
        if (word == entry.code) {
            word = entry.word;
            break;
        }
    // The pieces are joined without a blank after the number words, so those must bring their own,
    // as "NO " does.
    const std::string text = units + word + " AND " + (hundredths.empty() ? std::string("NO ") : hundredths) + "CENTS";
    if (out != nullptr)
        *out = text;
    return 1;
}

void TSASModule::ShowMessage(const std::string& text, int /*timeMs*/)
{
    std::printf("SHOW MESSAGE: %s \n", text.c_str());
}

void TSASModule::HideMessage()
{
    std::printf("HIDE MESSAGE \n");
}

void TSASModule::PlaySound(const std::string& name)
{
    if (wsfwk_sdl2::TApplication* app = App())
        app->PlaySound(name);
    std::printf("PLAY SOUND: %s \n", name.c_str());
}

int TSASModule::OnTicket_BA_ReturnRequest()
{
    Logf(sas::kLogPlain, 0, "Return Ticket - overload this virtual function.");
    // This report is what Ticket_BA_Return waits for. An override has to see that the state is set
    // as well, or the wait runs to its limit and gives false.
    mState.SetBATicketState(TSASStateStore::kBAReturned);
    return 0;
}

int TSASModule::OnTicket_BA_StackRequest()
{
    Logf(sas::kLogPlain, 0, "Stack Ticket - overload this virtual function.");
    // Reports the outcome to Ticket_BA_Stack in the same way.
    mState.SetBATicketState(TSASStateStore::kBAStacked);
    return 0;
}

void TSASModule::Answer(const sas::TSASMessage& poll, sas::TSASMessage& answer, TSASChannel& channel)
{
    const int code = poll.Code();
    // Ticket codes are taken out first, whatever their poll type. Of the rest, all but 0x57 and
    // 0x58 go by type to a builder, and an unknown type leaves the answer as it was.
    if (sas::IsTicketPollCode(code)) {
        sas::BuildTicketPollResponse(answer, poll, *this, channel);
        return;
    }
    if (code != 0x57 && code != 0x58) {
        switch (poll.PollType()) {
        case 'R':
            sas::BuildMeterPollResponse(answer, poll, *this, channel);
            break;
        case 'S':
            sas::BuildLongPollResponse(answer, poll, *this, channel);
            break;
        case 'M':
            sas::BuildMultiGamePollResponse(answer, poll, *this, channel);
            break;
        default:
            break;
        }
        return;
    }
    // These two polls belong to SYSTEM validation. Under any other type the method returns before
    // touching the answer.
    if (!IsParamEqual("TICKET_VALIDATION_TYPE", "SYSTEM"))
        return;
    answer.Clear();
    answer.Append(static_cast<uint8_t>(poll.ByteAt(0)));
    answer.Append(static_cast<uint8_t>(code));
    if (code == 0x57) {
        uint8_t type = 0;
        uint64_t cents = 0;
        mSystemValidation.ReadPending(&type, &cents);
        // Five BCD bytes hold ten digits, so 12345 cents go out as 0000012345.
        answer.Append(type);
        answer.AppendBCD(cents, 5);
    } else {
        std::string number;
        // The number is eight BCD bytes from byte 3, so 16 digits; the byte before it is read as a
        // BCD value and handed over with it.
        poll.ReadBCDText(3, 8, &number);
        const uint8_t status =
            mSystemValidation.Receive(static_cast<uint8_t>(poll.ReadBCD(2, 1)), number);
        if (status != 0)
            Logf(sas::kLogWarn, 0, "SAS: validation number refused: no cash-out waits for one");
        // A refusal is sent to the host as well; the log line above does not replace the answer.
        answer.Append(status);
    }
    // The CRC covers what has been appended so far, so it has to come last.
    answer.AppendCrcOfContent();
    // Both polls acknowledge exception 0x57, not just the one with the same code.
    channel.Exceptions().AckPriority(0x57);
}
