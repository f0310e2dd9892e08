#pragma once
// The bill and coin rows of MONETARY_CONVERSION serve every station: a row is a channel's, whatever
// station takes money on that channel, and the back office reads every station's money records
// through the same rows. A setup save that changes a channel's value rewrites that channel's row for
// all of them. So the station that saves may change a row only while no other station credits by
// it at another value: a save is refused when another station takes the channel now (its own setting
// agrees with the row) and would still take it at a different value after the save (a setting it
// shares through its group or the global domain follows the save). Every channel thus keeps one
// value over the installation, and every money record reads right in the back office.
//
// Only the channels a save changes to a value are looked at and written: a save of another setting
// rewrites no row, and a channel rejected here keeps its row (another station may credit by it; this
// station takes nothing on it). To move a channel the stations share to another value, it is
// rejected on the others first, changed on one, and set to the same value on the others again.
//
// Threads: Changed on the main thread (parameters); Read waits on the calling thread for the DB
// thread at most waitMs; FindConflict anywhere.
#include "menu/machine/MoneyConversion.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TDBManager;
class TStyleSlider;

namespace machine {
namespace sharedrows {

// One channel whose value a save changes.
struct ChannelChange {
    int channel = 0;              // 1..14 bills, 1..8 coins
    std::string param;            // "BILL_3_VALUE"
    std::string defaultText;      // the parameter's registered default
    int32_t rowId = 0;
    int64_t storedCents = 0;      // as stored before the save
    int64_t newCents = 0;         // as the save stores it (0: rejected)
    std::string writeId;          // the client id the parameter is stored under

    bool operator==(const ChannelChange& o) const
    {
        return channel == o.channel && param == o.param && rowId == o.rowId && storedCents == o.storedCents &&
               newCents == o.newCents && writeId == o.writeId;
    }
};

// A parameter text as cents: whole units of scale cents (100 for bills, 1 for coins); 0 for a text
// that is not a whole number.
int64_t TextCents(const std::string& text, int64_t scale);

// The channels of the selectors (channel 1 first, their ids in range) whose bound parameter now
// differs from its stored value. defaults: each channel's registered default.
std::vector<ChannelChange> Changed(const std::vector<TStyleSlider*>& selectors, const moneyconv::IdRange& range,
                                   int64_t scale, const std::vector<std::string>& defaults);

// What the check needs of the database.
struct Readings {
    std::vector<std::string> stations;                                   // every station's id
    std::map<std::pair<std::string, std::string>, std::string> values;   // (client id, name) -> text
    std::map<int32_t, int64_t> rowMicros;                                // each row's coefficient
};

struct Conflict {
    ChannelChange change;
    std::string station;     // the station that takes the channel at another value
    int64_t cents = 0;       // its value
};

// The first change that would change another station's value, or none. self: the saving station;
// groupOf: a station's group id; scale as for TextCents.
std::optional<Conflict> FindConflict(const std::vector<ChannelChange>& changes, const Readings& readings,
                                     const std::string& self, const moneyconv::Denomination& d, int64_t scale,
                                     const std::function<std::string(const std::string&)>& groupOf);

// The stations, the channels' parameter rows and the range's rows; none when the database did not
// answer within waitMs.
std::optional<Readings> Read(TDBManager& db, const std::vector<ChannelChange>& changes,
                             const moneyconv::IdRange& range, unsigned waitMs);

// Why a save of the changes may not be stored ("" when it may): another station takes a changed
// channel at another value, or the stations' settings could not be read within waitMs. The text
// names the channel ("<channelWord> <n>"), the station and its value (caption of cents).
std::string Refusal(TDBManager* db, const std::vector<ChannelChange>& changes, const moneyconv::IdRange& range,
                    int64_t scale, const std::string& channelWord, const std::function<std::string(int64_t)>& caption,
                    unsigned waitMs);

// A save that changes what the station takes is stored at the second press of Save: true when
// there is nothing to confirm or the changes are those the press before showed (shown is then
// cleared); false after remembering them in shown for the next press.
bool ConfirmedTwice(const std::vector<std::string>& changes, std::vector<std::string>& shown);
// The changes as one line of the confirmation ("Channel 3: REJECT > 20 EUR, ...").
std::string ChangesLine(const std::vector<std::string>& changes);

// The one-id ranges of the channels changed to a value and their rows: what a save rewrites (a
// channel changed to 0 keeps its row). row: the row of a channel at its new value.
std::pair<std::vector<moneyconv::IdRange>, std::vector<moneyconv::Row>>
RowsOfChanges(const std::vector<ChannelChange>& changes, const moneyconv::IdRange& range,
              const std::function<moneyconv::Row(const ChannelChange&)>& row);

} // namespace sharedrows
} // namespace machine
