// Parameter, log and language storage of the provider: CONFIGURATION through GET_PARAM and
// SET_PARAM, the log through WRITE_LOG, LANGUAGES and LANG_MESSAGES.
#include "db/TGameDBSrv.h"

#include "db/LogRows.h"
#include "db/LogText.h"
#include "fwk/base/TLogManager.h"
#include "db/SqlBind.h"
#include "fwk/app/TApplication.h"
#include "db/DBCommand.h"
#include "db/ILangStore.h"
#include "db/TGameDBSrvPrivate.h"
#include "fwk/core/Parameter.h"

#include <cstdio>
#include <map>
#include <stdexcept>

using gamedbsrv::kMaxParamName;
using gamedbsrv::kRestrictionMask;

namespace {

// The group id of a client id: its part before the first "_"; for an id without one, the group of
// the station's own id.
std::string GroupIdOf(const std::string& id)
{
    size_t pos = id.find('_');
    if (pos != std::string::npos) return id.substr(0, pos);
    std::string own = gApplication ? gApplication->GetAppId() : std::string();
    pos = own.find('_');
    return pos == std::string::npos ? own : own.substr(0, pos);
}

// Builds the answer of one GET_PARAM row (columns 1 to 7 from `first`) for the client.
Parameter AnswerFromRow(IBPP::IStatement& st, int first, const std::string& client)
{
    int32_t result = -1;
    st.Get(first + 6, result);
    if (result < 0 || result > 2) return Parameter();
    const std::string id = result == 0 ? client : result == 1 ? GroupIdOf(client) : std::string("GLOBAL");
    Parameter answer(id);
    answer.CreateData();
    std::string value, caption, description, limits;
    int32_t number = 0;
    int64_t restrictions = 0;
    if (st.Get(first + 1, value)) {
        value.clear();
        if (!st.Get(first, number)) value = std::to_string(number);
    }
    st.Get(first + 2, caption);
    st.Get(first + 3, description);
    st.Get(first + 4, restrictions);
    st.Get(first + 5, limits);
    answer.BeginUpdate();
    answer.SetValue(value);
    answer.SetCaption(caption);
    answer.SetDescription(description);
    answer.SetRestrictions(restrictions & kRestrictionMask);
    answer.SetLimits(limits);
    answer.EndUpdate();
    return answer;
}

// A name the parameter tables cannot hold never reaches the database; the refusal is logged.
bool NameTooLong(const std::string& name, const char* service)
{
    if (name.size() <= kMaxParamName) return false;
    Logf(LOG_WARN, 0, "%s refused: parameter name of %zu characters (at most %zu): %s", service, name.size(),
         kMaxParamName, dblog::Printable(name).c_str());
    return true;
}

} // namespace

Parameter TGameDBSrv::_GetParamForIP(const std::string& client, const std::string& name, int64_t flags)
{
    if (NameTooLong(name, "GET_PARAM")) return Parameter();
    return Execute<Parameter>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> Parameter {
            bool ran = sqlbind::TryRun(st,
                "SELECT RES_NUM_VALUE, RES_STR_VALUE, RES_PARAM_CAPTION, RES_PARAM_DESCRIPTION, RES_RESTRICTION, "
                "RES_VALUE_LIMITS, RESULT from GET_PARAM(?, ?, ?)",
                client, name, flags);
            if (!ran || !st->Fetch()) {
                std::printf("DB ERROR: OnRequestValue failed!! Is the database compatible with this binary version?\n");
                return Parameter();
            }
            return AnswerFromRow(*st, 1, client);
        },
        Parameter());
}


int TGameDBSrv::LoadParamsForClient(const std::string& client, std::map<std::string, Parameter>& out)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            // GET_PARAM itself answers each name, so group, GLOBAL and restriction rules stay its own.
            sqlbind::Run(st,
                         "SELECT n.ATTR_NAME, g.RES_NUM_VALUE, g.RES_STR_VALUE, g.RES_PARAM_CAPTION, "
                         "g.RES_PARAM_DESCRIPTION, g.RES_RESTRICTION, g.RES_VALUE_LIMITS, g.RESULT "
                         "FROM (SELECT DISTINCT ATTR_NAME FROM CONFIGURATION WHERE CLIENT_IP IN (?, ?, 'GLOBAL')) n, "
                         "GET_PARAM(?, n.ATTR_NAME, 11) g",
                         client, GroupIdOf(client), client);
            int count = 0;
            while (st->Fetch()) {
                std::string name;
                st->Get(1, name);
                Parameter answer = AnswerFromRow(*st, 2, client);
                if (answer.IsNull() || name.size() > kMaxParamName) continue;
                out[name] = answer;
                ++count;
            }
            return count;
        },
        -4);
}

TGameDBSrv::SetParamResult TGameDBSrv::_SetParam(const std::string& client, const std::string& changer, const std::string& name,
                                     const std::string& value, const std::string& caption,
                                     const std::string& description, int64_t flags, bool logChange)
{
    if (NameTooLong(name, "SET_PARAM")) {
        SetParamResult refused;
        refused.refusal = "name longer than " + std::to_string(kMaxParamName) + " characters";
        refused.refusedForGood = true;
        return refused;
    }
    const std::string changedBy = logChange ? changer : std::string("NOCHANGELOG");
    return Execute<SetParamResult>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> SetParamResult {
            SetParamResult r;
            try {
                sqlbind::Run(st, "SELECT * FROM SET_PARAM(?,?,?,?,?,?,NULL,?)", client, changedBy, name,
                             sqlbind::TextOrNull{caption}, sqlbind::TextOrNull{description}, flags, value);
                r.value = value;
                // The procedure runs as its row is fetched: a refusal shows here.
                if (st->Fetch() && st->Columns() > 1) {
                    std::string stored;
                    st->Get(2, stored);
                    r.value = stored;
                    st->Get(3, r.restrictions);
                    if (st->Columns() > 3) st->Get(4, r.limits);
                }
            } catch (const IBPP::SQLException& e) {
                if (IBPP::IsConnectionLost(e)) throw;
                // The caller reports a refusal for good once; a passing one (a lock conflict) is
                // tried again and only goes to the file.
                SetParamResult refused;
                refused.refusal = e.what();
                refused.refusedForGood = IBPP::IsValueRefused(e);
                if (!refused.refusedForGood)
                    Logf(0, 0, "SET_PARAM did not store parameter %s for %s: %s", dblog::Printable(name).c_str(),
                         dblog::Printable(client).c_str(), e.what());
                return refused;
            }
            r.restrictions &= kRestrictionMask;
            r.stored = true;
            return r;
        },
        SetParamResult());
}

Parameter TGameDBSrv::GetOrCreateParam(const std::string& client, const std::string& name,
                                       const std::string& defaultValue, const std::string& caption,
                                       const std::string& description)
{
    Parameter p = _GetParamForIP(client, name, 11);
    if (!p.IsNull()) return p;
    const std::string own = gApplication ? gApplication->GetAppId() : std::string();
    // The default written for a setting stored nowhere is nobody's change: out of the change log.
    SetParamResult r = _SetParam(client, own, name, defaultValue, caption, description, 11, false);
    Parameter created(client);
    created.CreateData();
    created.BeginUpdate();
    created.SetValue(r.value);
    created.SetRestrictions(r.restrictions);
    created.SetLimits(r.limits);
    created.SetCaption(caption);
    created.SetDescription(description);
    created.EndUpdate();
    return created;
}

std::string TGameDBSrv::GetParamString(const std::string& client, const std::string& name)
{
    Parameter p = _GetParamForIP(client, name, 0);
    return p.IsNull() ? std::string() : p.GetValue();
}

int64_t TGameDBSrv::GetParamInt(const std::string& client, const std::string& name)
{
    const std::string text = GetParamString(client, name);
    if (text.empty()) return 0;
    // std::stoll: leading blanks and a sign accepted, stops at the first non-digit, throws
    // invalid_argument / out_of_range to the caller for a text that holds no number.
    return std::stoll(text, nullptr, 10);
}

int TGameDBSrv::DeleteParamForIP(const std::string& client, const std::string& name)
{
    return sqlbind::TryRun(statement, "delete from CONFIGURATION where CLIENT_IP = ? AND ATTR_NAME = ?", client, name)
               ? 0 : -1;
}

int TGameDBSrv::DeleteParam(const std::string& name)
{
    return sqlbind::TryRun(statement, "delete from CONFIGURATION where ATTR_NAME = ?", name) ? 0 : -1;
}

int TGameDBSrv::DeleteParamsLike(const std::string& pattern)
{
    if (pattern.size() <= 2) return -1;
    return sqlbind::TryRun(statement, "delete from CONFIGURATION where attr_name like ? ESCAPE '\\'", pattern) ? 0 : -2;
}

int TGameDBSrv::WriteLog(const std::string& client, int64_t code, int64_t level, const std::string& text)
{
    // The database refuses malformed UTF-8; a line is stored with its bad bytes replaced rather
    // than lost, in its client id as in its text.
    const std::string validClient = dblog::ValidUtf8(client);
    const std::vector<std::string> rows = dblog::SplitLogRows(dblog::ValidUtf8(text));
    // Last row first: a listing newest first meets the rows of a line in their own order.
    for (size_t r = rows.size(); r-- > 0;)
        sqlbind::Run(statement, "EXECUTE PROCEDURE WRITE_LOG(?,?,?,?)", validClient, code, level, rows[r]);
    return 0;
}

int TGameDBSrv::LoadLanguages(ILangStore* messages)
{
    if (!messages) return -1;
    statement->Execute("select cast (LANG_ID as INTEGER), LANG_CAPTION from LANGUAGES "
                       "where LANGUAGES.LANG_ID>10 and LANGUAGES.VISIBLE>0");
    while (statement->Fetch()) {
        int32_t id = 0;
        std::string caption;
        statement->Get(1, id);
        statement->Get(2, caption);
        messages->AddLanguage(id, caption);
    }
    return 0;
}

int TGameDBSrv::LoadLangMessages(int32_t language, ILangStore* messages)
{
    if (!messages) throw -1;
    if (!messages->HasLanguage(language)) return -1;
    sqlbind::Run(statement,
                 "select cast(LANG_MSG_ID as INTEGER),cast(LANG_MSG_SUB_ID as INTEGER), LANG_MESSAGE from LANG_MESSAGES "
                 "where LANG_ID = ?",
                 language);
    // A row without an id belongs to no message, and one without a text has nothing to say: both are
    // passed over, so that neither an empty text nor a neighbour's value is stored in their place.
    int skipped = 0;
    while (statement->Fetch()) {
        int32_t id = 0, subId = 0;
        std::string text;
        const bool noId = statement->Get(1, id);
        statement->Get(2, subId);
        const bool noText = statement->Get(3, text);
        if (noId || noText) {
            ++skipped;
            continue;
        }
        messages->SetLanguageMessage(language, id, subId, text);
    }
    if (skipped > 0)
        Logf(LOG_WARN, 0, "LANG_MESSAGES of language %d: %d rows without a message id or text passed over", language, skipped);
    return 0;
}

int TGameDBSrv::InsertLangMessage(int32_t id, const std::string& text)
{
    if (text.empty()) return 0;
    sqlbind::Run(statement,
                 "INSERT INTO LANG_MESSAGES(lang_msg_id,lang_msg_sub_id,lang_id,lang_message) values (?,0,11,?)", id, text);
    return 0;
}
