/*
 * Guards the conversion rows that all stations credit by against a setup save that would change
 * what another station pays. Changed turns the edited selectors into a list of channel changes,
 * Refusal has Read fetch the stations, their settings and the rows in one database task, and
 * FindConflict works out each other station's value before and after the save. ConfirmedTwice then
 * makes the operator press Save again, and RowsOfChanges yields the ranges and rows to rewrite.
 * Nothing is kept here between calls, so the caller holds the changes and the texts shown. Changed
 * has to run before the parameters are stored, because it compares the edited value with the
 * stored one.
 */
#include "menu/machine/SharedRows.h"

#include "db/SqlBind.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/GuiLockReleased.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "gui/comp/TStyleSlider.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace machine {
namespace sharedrows {
namespace {

// A station's value of a parameter: its own row, else its group's, else the global one, else the
// registered default. override (client id, text) stands in for the row of that client.
int64_t Effective(const Readings& r, const std::string& station, const std::string& group, const std::string& name,
                  const std::string& defaultText, int64_t scale, const std::pair<std::string, std::string>* override)
{
    // The first client with a value wins, and the override is tried before the stored text of the
    // same client. This previews a save without touching the readings. An override for the group
    // does not reach a station that has its own row.
    for (const std::string& client : {station, group, wsfwk_sdl2::TParamMan::GlobalId()}) {
        if (override != nullptr && override->first == client)
            return TextCents(override->second, scale);
        // Having a row decides, not its content: an empty text still hides the group's and the
        // global value, and reads as 0.
        const auto found = r.values.find({client, name});
        if (found != r.values.end())
            return TextCents(found->second, scale);
    }
    return TextCents(defaultText, scale);
}

} // namespace

int64_t TextCents(const std::string& text, int64_t scale)
{
    // strtoll sets errno on overflow but never clears it, so an old error would turn a good number
    // into 0.
    errno = 0;
    char* stop = nullptr;
    const long long value = std::strtoll(text.c_str(), &stop, 10);
    // An overflow, a text without digits, trailing characters ("20x") and values of 0 or below all
    // give 0, which means rejected. Base 10 is fixed, so "020" is 20 and not octal.
    if (errno != 0 || stop == text.c_str() || *stop != '\0' || value <= 0)
        return 0;
    return static_cast<int64_t>(value) * scale;
}

std::vector<ChannelChange> Changed(const std::vector<TStyleSlider*>& selectors, const moneyconv::IdRange& range,
                                   int64_t scale, const std::vector<std::string>& defaults)
{
    std::vector<ChannelChange> changes;
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    // The channel comes from the position, so a skipped selector must keep its place in the
    // vector. The fifth coin selector is channel 5 with row id 3000 + 2 * 4 = 3008.
    for (size_t i = 0; i < selectors.size(); ++i) {
        wsfwk_sdl2::TAppParam* param = selectors[i] != nullptr ? selectors[i]->GetParam() : nullptr;
        if (param == nullptr || param->IsNull() || !param->IsStoredValueChanged())
            continue;
        ChannelChange c;
        c.channel = static_cast<int>(i) + 1;
        c.param = param->GetName();
        c.defaultText = i < defaults.size() ? defaults[i] : std::string("0");
        c.rowId = moneyconv::ChannelId(range, c.channel);
        c.storedCents = TextCents(param->GetStoredValue(), scale);
        c.newCents = TextCents(param->AsString(), scale);
        // FindConflict matches this id against a station, its group and the global id to see who
        // follows the save.
        c.writeId = params != nullptr ? params->IdForDomain(param->GetDomain(), param->GetId()) : param->GetId();
        // A text changed to another text of the same amount ("020" for "20") changes no row.
        if (c.storedCents != c.newCents)
            changes.push_back(std::move(c));
    }
    return changes;
}

std::optional<Conflict> FindConflict(const std::vector<ChannelChange>& changes, const Readings& readings,
                                     const std::string& self, const moneyconv::Denomination& d, int64_t scale,
                                     const std::function<std::string(const std::string&)>& groupOf)
{
    // Example with M = C = 1 and a coin row of 200000 (20 cents): another station takes 20 and
    // this one saves 50. Stored under this station's own id, the other still reads 20, so its
    // 200000 differs from 500000 and the change is a conflict. Stored globally, a station without
    // a value of its own or its group's follows to 50 and agrees.
    for (const ChannelChange& c : changes) {
        // A channel rejected here keeps its row: nothing changes for the others.
        if (c.newCents <= 0)
            continue;
        const auto row = readings.rowMicros.find(c.rowId);
        for (const std::string& station : readings.stations) {
            if (station == self)
                continue;
            const std::string group = groupOf(station);
            const int64_t now = Effective(readings, station, group, c.param, c.defaultText, scale, nullptr);
            // A station whose setting disagrees with the row now takes nothing on that channel.
            const bool takesNow = now > 0 && row != readings.rowMicros.end() &&
                                  row->second == moneyconv::CoefficientMicros(d, now);
            if (!takesNow)
                continue;
            // The scale is divided out because Effective multiplies it in again: 2000 cents of a
            // bill at scale 100 become the text "20".
            const std::pair<std::string, std::string> saved{c.writeId, std::to_string(c.newCents / scale)};
            const int64_t after = Effective(readings, station, group, c.param, c.defaultText, scale, &saved);
            // A station that ends at 0 no longer credits by the row, so it cannot conflict.
            // Otherwise the coefficients are compared, since they are what the row stores.
            const bool agrees =
                after == 0 || moneyconv::CoefficientMicros(d, after) == moneyconv::CoefficientMicros(d, c.newCents);
            if (!agrees)
                return Conflict{c, station, after};
        }
    }
    return std::nullopt;
}

std::optional<Readings> Read(TDBManager& db, const std::vector<ChannelChange>& changes,
                             const moneyconv::IdRange& range, unsigned waitMs)
{
    std::set<std::string> names;
    for (const ChannelChange& c : changes)
        names.insert(c.param);
    // The task captures copies of the names and the range, so it does not depend on the caller's
    // objects while the wait here is limited in time.
    const moneyconv::IdRange kept = range;
    GuiLockReleased released;
    TaskResult<Readings> result = db.ExecuteChecked<TGameDBSrv, Readings>(
        [names, kept](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            Readings r;
            sqlbind::Run(st, "SELECT INSTANCE_ID FROM INSTANCES WHERE INSTANCE_TYPE = ?", std::string("TERMINAL"));
            while (st->Fetch()) {
                std::string id;
                st->Get(1, id);
                r.stations.push_back(id);
            }
            // One query per parameter name brings the values of all clients: stations, groups and
            // the global one.
            for (const std::string& name : names) {
                sqlbind::Run(st, "SELECT CLIENT_IP, ATTR_STRING_VALUE FROM CONFIGURATION WHERE ATTR_NAME = ?", name);
                while (st->Fetch()) {
                    std::string client, value;
                    st->Get(1, client);
                    // A NULL leaves the text empty but is still entered, so Effective finds it and
                    // reads 0 instead of going on to the group.
                    if (!st->IsNull(2))
                        st->Get(2, value);
                    r.values[{client, name}] = value;
                }
            }
            for (const moneyconv::Row& row : moneyconv::ReadInTask(st, kept))
                r.rowMicros[row.id] = row.coefficientMicros;
            return r;
        },
        Readings(), waitMs, false, true, true);
    // No result is kept apart from an empty one, so a failed read cannot pass for "no other
    // station takes this channel".
    if (!result.Committed()) {
        Logf(LOG_ERROR, 0, "Money conversion: the other stations' channel settings could not be read (%s)",
             TaskOutcomeName(result.Outcome()));
        return std::nullopt;
    }
    return result.Value();
}

std::string Refusal(TDBManager* db, const std::vector<ChannelChange>& changes, const moneyconv::IdRange& range,
                    int64_t scale, const std::string& channelWord, const std::function<std::string(int64_t)>& caption,
                    unsigned waitMs)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (changes.empty() || db == nullptr || params == nullptr)
        return "";
    // Only a save that changes a channel's value waits for the database. A failed read refuses the
    // save.
    const std::optional<Readings> readings = Read(*db, changes, range, waitMs);
    if (!readings)
        return "The other stations' settings could not be read: nothing saved";
    const std::optional<Conflict> conflict =
        FindConflict(changes, *readings, params->GetOwnId(), moneyconv::ReadDenomination(), scale,
                     [params](const std::string& station) { return params->GetGroupId(station); });
    if (!conflict)
        return "";
    Logf(LOG_WARN, 0, "Money conversion: %s %d not saved as %lld: %s takes it at %lld (the row is shared)",
         channelWord.c_str(), conflict->change.channel, static_cast<long long>(conflict->change.newCents),
         conflict->station.c_str(), static_cast<long long>(conflict->cents));
    return "\"" + channelWord + " " + std::to_string(conflict->change.channel) + "\" is " + caption(conflict->cents) +
           " on " + conflict->station + ", which credits by the same row: reject it there first";
}

bool ConfirmedTwice(const std::vector<std::string>& changes, std::vector<std::string>& shown)
{
    // The first press with {A} remembers it and returns false, the second with {A} returns true.
    // If the edit has become {B} meanwhile, B is shown and needs its own second press. Clearing
    // matters: otherwise the same change made again later would pass at one press.
    if (changes.empty() || changes == shown) {
        shown.clear();
        return true;
    }
    shown = changes;
    return false;
}

std::string ChangesLine(const std::vector<std::string>& changes)
{
    std::string line;
    for (const std::string& c : changes)
        line += (line.empty() ? "" : ", ") + c;
    return line;
}

std::pair<std::vector<moneyconv::IdRange>, std::vector<moneyconv::Row>>
RowsOfChanges(const std::vector<ChannelChange>& changes, const moneyconv::IdRange& range,
              const std::function<moneyconv::Row(const ChannelChange&)>& row)
{
    std::pair<std::vector<moneyconv::IdRange>, std::vector<moneyconv::Row>> out;
    for (const ChannelChange& c : changes) {
        if (c.newCents <= 0)
            continue;
        // First and last id are equal, so the rewrite deletes just this channel's row: coin
        // channel 3 gives 3004 to 3004. Range and row are added together, because each row must
        // lie inside one of the ranges. Both lists are empty when every change is a rejection.
        out.first.push_back(moneyconv::IdRange{c.rowId, c.rowId, range.name});
        out.second.push_back(row(c));
    }
    return out;
}

} // namespace sharedrows
} // namespace machine
