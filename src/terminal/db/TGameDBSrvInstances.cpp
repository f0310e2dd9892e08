// The INSTANCES table: registration, lookups, status and address updates, removal.
// A row is identified by its id together with its MAC address; a row registered without a MAC
// address (NULL) is matched by the empty address, so the record read from it can be used again.
#include "db/TGameDBSrv.h"

#include "db/LogText.h"
#include "db/SqlBind.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"

namespace {

// ReadInstance picks these columns by number, so a new one belongs at the end or all later indexes
// shift. The last column turns the timestamp into milliseconds since the start of 1970: one and a
// half seconds after it gives 1500. There is no WHERE, so callers append their own condition or
// ordering.
const char* const kInstanceColumns =
    "select INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_STATUS, INSTANCE_MAC_ADDRESS, "
    "INSTANCE_PHYSICAL_IP, INSTANCE_LISTEN_PORT, INSTANCE_SSH_PORT, INSTANCE_SCP_FOLDER, INSTANCE_VIDEO_URL, "
    "INSTANCE_AUDIO_URL, INSTANCE_SUPPORTED_FEATURES, "
    "DATEDIFF(millisecond, TIMESTAMP'1970-01-01 00:00', INSTANCE_LAST_UPDATE_TIMESTAMP) from INSTANCES";

// The condition that matches a row's MAC address, NULL counting as the empty address.
const char* const kMacMatches = "COALESCE(INSTANCE_MAC_ADDRESS, '') = ?";

// Reads the current row into the record; a NULL column keeps the record's value.
void ReadInstance(IBPP::IStatement& st, TGameDBSrv::Instance& out)
{
    st.Get(1, out.ID);
    st.Get(2, out.TYPE);
    st.Get(3, out.TYPE_NUMBER);
    st.Get(4, out.STATUS);
    st.Get(5, out.MAC_ADDRESS);
    st.Get(6, out.PHYSICAL_IP);
    st.Get(7, out.LISTEN_PORT);
    st.Get(8, out.SSH_PORT);
    st.Get(9, out.SCP_FOLDER);
    st.Get(10, out.VIDEO_URL);
    st.Get(11, out.AUDIO_URL);
    std::string features;
    // The list is the exception to keeping old values: on NULL it is replaced by what Split makes
    // of an empty text.
    if (st.Get(12, features)) features.clear();
    out.SUPPORTED_FEATURES = MyUtils::Split(features, ";", true);
    st.Get(13, out.LAST_UPDATE_TIMESTAMP);
    // Set after the last column, so a Get that throws does not mark a half-read record as valid.
    out.VALID = true;
}

// Inverse of the Split in ReadInstance. Every entry gets its semicolon, the last one too: A and B
// become "A;B;", and an empty list becomes an empty text.
std::string FeatureText(const std::vector<std::string>& features)
{
    std::string text;
    for (const std::string& f : features) text += f + ";";
    return text;
}

} // namespace

// Compares whole entries and minds upper and lower case, so "CAM" is not found in a list holding
// "CAM2" or "cam".
bool TGameDBSrv::Instance::SupportsFeature(const std::string& feature) const
{
    for (const std::string& f : SUPPORTED_FEATURES)
        if (f == feature) return true;
    return false;
}

// Returns 0 when the row was read, -1 when no row has this id and MAC address, and -4 when Execute
// falls back. RegisterInstance relies on 0 being the sole success value.
int TGameDBSrv::GetInstance(const std::string& id, const std::string& mac, Instance& out)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            sqlbind::Run(st, std::string(kInstanceColumns) + " where INSTANCE_ID=? AND " + kMacMatches, id, mac);
            // Leaves before touching the record, so out keeps its former content when nothing
            // matches.
            if (!st->Fetch()) return -1;
            ReadInstance(*st, out);
            return 0;
        },
        -4);
}

// The id alone can match several rows, as the MAC address is the other half of the key. The rows
// are appended to out and the result is its full size, so pass an empty vector to get the number
// of matches.
int TGameDBSrv::FindInstances(const std::string& id, std::vector<Instance>& out)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            sqlbind::Run(st, std::string(kInstanceColumns) + " where INSTANCE_ID=?", id);
            while (st->Fetch()) {
                // A fresh record per row matters because NULL columns keep what is there; a reused
                // one would carry values over from the row before.
                Instance rec;
                ReadInstance(*st, rec);
                out.push_back(std::move(rec));
            }
            return static_cast<int>(out.size());
        },
        -4);
}

int TGameDBSrv::GetRegisteredInstances(std::vector<Instance>& out, const std::vector<std::string>& required,
                                       const std::vector<std::string>& excluded)
{
    // Cleared before Execute, so a failed query cannot leave the previous list in the caller's
    // hands.
    out.clear();
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            // The order compares the stored feature text as a whole, descending, then the type,
            // and last the type number ascending.
            st->Execute(std::string(kInstanceColumns) +
                        " ORDER BY INSTANCE_SUPPORTED_FEATURES desc, INSTANCE_TYPE desc, INSTANCE_TYPE_NUMBER asc;");
            while (st->Fetch()) {
                Instance rec;
                ReadInstance(*st, rec);
                // A row passes if it has all required features and none of the excluded ones. With
                // A required and B excluded, "A;" stays while "A;B;" and a row without features
                // drop out. Two empty lists let every row through.
                bool pass = true;
                for (const std::string& f : required)
                    if (!rec.SupportsFeature(f)) { pass = false; break; }
                if (pass)
                    for (const std::string& f : excluded)
                        if (rec.SupportsFeature(f)) { pass = false; break; }
                if (pass) out.push_back(std::move(rec));
            }
            return static_cast<int>(out.size());
        },
        -4);
}

// The procedure does the registering and answers with an id, a result and a caption; the full
// record is then fetched through GetInstance with the same MAC address that was sent. Results 0 to
// 2 count as success, anything else comes back as an error code.
int TGameDBSrv::RegisterInstance(const std::string& type, const std::string& mac, const std::string& ip,
                                 int32_t listenPort, int32_t sshPort, const std::string& scpFolder,
                                 const std::string& videoUrl, const std::string& audioUrl,
                                 const std::string& features, int32_t typeNumber, Instance& out, std::string& caption)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            using sqlbind::IntOrNull;
            using sqlbind::TextOrNull;
            sqlbind::Run(st,
                         "select RES_INSTANCE_ID, RES_INSTANCE_TYPE, RES_INSTANCE_TYPE_INDEX, RES_RESULT, RES_CAPTION "
                         "from INSTANCE_REGISTER(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                         type, TextOrNull{mac}, TextOrNull{ip}, IntOrNull{listenPort}, IntOrNull{sshPort},
                         TextOrNull{scpFolder}, TextOrNull{videoUrl}, TextOrNull{audioUrl}, TextOrNull{features},
                         IntOrNull{typeNumber});
            // Wiped before the answer is looked at, so on every failure path below the caller
            // finds a blank record and not an earlier registration.
            out = Instance();
            int result = -4;
            if (!st->Fetch()) return result;
            std::string newId;
            // Preset to -4, so a NULL RES_RESULT ends in the error branch.
            int32_t r = -4;
            st->Get(1, newId);
            st->Get(4, r);
            st->Get(5, caption);
            result = r;
            if (result >= 0 && result <= 2) {
                // The procedure's own answer names the row; a registration whose row cannot be read
                // back leaves the station without an id, so it counts as failed.
                if (newId.empty() || GetInstance(newId, mac, out) != 0 || out.ID.empty()) {
                    out = Instance();
                    Logf(LOG_ERROR, 0, "INSTANCE_REGISTER returned %d but instance '%s' could not be read back",
                         result, dblog::Printable(newId).c_str());
                    return -1;
                }
            } else {
                // For example, a result of 3 or -1 lands here. The code is logged with its caption
                // and the main inputs, and still returned to the caller unchanged.
                Logf(LOG_ERROR, 0, "INSTANCE_REGISTER returned error %d -> '%s'", result,
                     dblog::Printable(caption).c_str());
                Logf(LOG_ERROR, 0, "Input params for INSTANCE_REGISTER: '%s', '%s', '%s', %d, %d",
                     dblog::Printable(type).c_str(), dblog::Printable(mac).c_str(), dblog::Printable(ip).c_str(),
                     listenPort, typeNumber);
            }
            return result;
        },
        -4);
}

// Goes through a stored procedure that also gets the type and type number, whereas
// UpdateInstanceStatus2 writes the column itself and matches by MAC address.
int TGameDBSrv::UpdateInstanceStatus(const std::string& id, const std::string& type, const std::string& typeNumber,
                                     const std::string& status, std::string& caption)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            sqlbind::Run(st, "select RES_RESULT, RES_CAPTION from INSTANCE_UPDATE_STATUS(?, ?, ?, ?) ", id, type,
                         typeNumber, status);
            int32_t result = -4;
            // Without a row the caption stays as the caller passed it.
            if (!st->Fetch()) return -4;
            st->Get(1, result);
            st->Get(2, caption);
            return result;
        },
        -4);
}

// Sets the status unless the row currently has one of keepStatuses. As SQL's != is not true for
// NULL, a row with a NULL status is also left alone once that list has an entry.
int TGameDBSrv::UpdateInstanceStatus2(const std::string& id, const std::string& mac, const std::string& status,
                                      const std::vector<std::string>& keepStatuses)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            std::string sql = std::string("update INSTANCES set INSTANCE_STATUS=? WHERE INSTANCE_ID=? AND ") + kMacMatches;
            // One placeholder per status: two entries add two conditions, filled as parameters 4
            // and 5 by the loop below. The texts are bound, never pasted into the SQL.
            for (size_t i = 0; i < keepStatuses.size(); ++i) sql += " AND INSTANCE_STATUS != ?";
            try {
                st->Prepare(sql);
                sqlbind::Bind(*st, status, id, mac);
                // Parameters 1 to 3 are taken by status, id and MAC address; the increment comes
                // before the use, so the first kept status lands on 4.
                int p = 3;
                for (const std::string& s : keepStatuses) sqlbind::BindOne(*st, ++p, s);
                st->Execute();
            } catch (...) {
                // Caught inside the lambda, so the caller sees -1 for a failed statement instead
                // of Execute's -4.
                return -1;
            }
            // 0 says the statement ran, not that a row changed: no match, or a status that is
            // kept, gives 0 as well.
            return 0;
        },
        -4);
}

// Writes the record's changeable columns back; the id and MAC address serve to find the row and
// are not altered. The timestamp is left to TouchInstance.
int TGameDBSrv::UpdateInstance(const Instance& rec, bool setListenPort)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            const std::string features = FeatureText(rec.SUPPORTED_FEATURES);
            bool ran;
            // With setListenPort the port is written. Without it the port becomes a third
            // condition: a record holding 5000 does not update a row that meanwhile has 5001, nor
            // one whose port is NULL. The arguments must follow the placeholders, and the port
            // sits in a different place in each variant.
            if (setListenPort)
                ran = sqlbind::TryRun(st,
                    std::string("update INSTANCES set INSTANCE_STATUS=?, INSTANCE_PHYSICAL_IP=?, INSTANCE_SSH_PORT=?, "
                                "INSTANCE_LISTEN_PORT=?, INSTANCE_SCP_FOLDER=?, INSTANCE_VIDEO_URL=?, "
                                "INSTANCE_AUDIO_URL=?, INSTANCE_SUPPORTED_FEATURES=? WHERE INSTANCE_ID=? AND ") + kMacMatches,
                    rec.STATUS, rec.PHYSICAL_IP, rec.SSH_PORT, rec.LISTEN_PORT, rec.SCP_FOLDER, rec.VIDEO_URL,
                    rec.AUDIO_URL, features, rec.ID, rec.MAC_ADDRESS);
            else
                ran = sqlbind::TryRun(st,
                    std::string("update INSTANCES set INSTANCE_STATUS=?, INSTANCE_PHYSICAL_IP=?, INSTANCE_SSH_PORT=?, "
                                "INSTANCE_SCP_FOLDER=?, INSTANCE_VIDEO_URL=?, INSTANCE_AUDIO_URL=?, "
                                "INSTANCE_SUPPORTED_FEATURES=? WHERE INSTANCE_ID=? AND ") + kMacMatches +
                        " AND INSTANCE_LISTEN_PORT=?",
                    rec.STATUS, rec.PHYSICAL_IP, rec.SSH_PORT, rec.SCP_FOLDER, rec.VIDEO_URL, rec.AUDIO_URL, features,
                    rec.ID, rec.MAC_ADDRESS, rec.LISTEN_PORT);
            return ran ? 0 : -1;
        },
        -4);
}

// Runs on the object's own statement member, not on one provided by Execute. The stamp is taken in
// UTC by the server, which fits the distance from 1970 that ReadInstance reads.
int TGameDBSrv::TouchInstance(const std::string& id, const std::string& mac)
{
    return sqlbind::TryRun(statement,
                           std::string("UPDATE INSTANCES SET INSTANCE_LAST_UPDATE_TIMESTAMP = GETEXACTTIMESTAMPUTC() "
                                       "WHERE INSTANCE_ID=? AND ") + kMacMatches,
                           id, mac)
               ? 0 : -1;
}

// The old address finds the row and the new one replaces it, though the new one is bound first. A
// record read earlier still holds the old address and no longer matches this row.
int TGameDBSrv::UpdateInstanceMac(const std::string& id, const std::string& oldMac, const std::string& newMac)
{
    return sqlbind::TryRun(statement,
                           std::string("UPDATE INSTANCES SET INSTANCE_MAC_ADDRESS=? WHERE INSTANCE_ID=? AND ") + kMacMatches,
                           newMac, id, oldMac)
               ? 0 : -1;
}

int TGameDBSrv::DeleteInstance(const std::string& id, const std::string& mac)
{
    return sqlbind::TryRun(statement, std::string("delete from INSTANCES where INSTANCE_ID=? AND ") + kMacMatches, id, mac)
               ? 0 : -1;
}

// Removes every row with this id whatever its MAC address; DeleteInstance is the narrower choice.
int TGameDBSrv::DeleteInstanceById(const std::string& id)
{
    return sqlbind::TryRun(statement, "delete from INSTANCES where INSTANCE_ID=?", id) ? 0 : -1;
}

// Clears a client's rows from four tables but not from INSTANCES. The outcome of each delete is
// not examined, so the result is 0 in any case.
int TGameDBSrv::DeleteClientData(const std::string& client)
{
    sqlbind::TryRun(statement, "delete from CONFIGURATION where CLIENT_IP=?", client);
    sqlbind::TryRun(statement, "delete from COMMAND_QUEUE where CMD_FOR=?", client);
    // The client may be on either side of a transfer, hence the same value bound twice.
    sqlbind::TryRun(statement, "delete from CREDIT_TRANSFERS where FROM_IP=? or TO_IP=?", client, client);
    sqlbind::TryRun(statement, "delete from DIGITAL_COUNTERS where CLIENT_IP=?", client);
    return 0;
}

std::string TGameDBSrv::GetMachineID()
{
    return Execute<std::string>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> std::string {
            // Firebird refuses a query that names a missing table, so its catalog is asked for
            // SYM_NODE first.
            st->Execute("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='SYM_NODE'");
            if (st->Fetch()) {
                // Where the table exists it decides alone: with no node outside the master group
                // the answer is an empty text, and the parameter below is not consulted.
                st->Execute("SELECT NODE_ID FROM SYM_NODE WHERE NODE_GROUP_ID!='master'");
                std::string node;
                if (st->Fetch()) st->Get(1, node);
                return node;
            }
            return GetParamString("GLOBAL", "RARAVIZE_NAME");
        },
        std::string());
}
