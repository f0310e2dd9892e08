/*
 * Wraps single-parameter reads, writes and deletes as tasks for the DB manager, which hands each
 * one the provider to call. The tasks own copies of their arguments, because they may run after
 * the caller has returned. Reads and synchronous writes fall back to an empty answer, while queued
 * calls report nothing back.
 */
#include "db/DBParamCalls.h"

#include "db/TDBManager.h"
#include "fwk/core/Parameter.h"

namespace dbparams {

Parameter GetSpecificParam(TDBManager& manager, const std::string& client, const std::string& name, unsigned waitMs,
                           bool* known)
{
    // Copies: on the main thread the read ends at its bound even while it runs.
    TaskResult<Parameter> r = manager.ExecuteOnCopies<TGameDBSrv, Parameter>(
        [client, name](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->_GetParamForIP(client, name, 11);
        },
        Parameter(), waitMs, false, true, false);
    // Committed is false for a failed task and for a wait that ended early; a parameter stored
    // nowhere still commits, so known is then true with an empty answer.
    if (known) *known = r.Committed();
    return r.Committed() ? r.Value() : Parameter();
}

void SetSpecificParam(TDBManager& manager, const std::string& client, const std::string& changer,
                      const std::string& name, const std::string& value, const std::string& caption,
                      const std::string& description, bool logChange)
{
    // The capture by value copies the strings behind the reference parameters, so the caller's
    // originals may go away before the task runs.
    manager.Enqueue(
        [=](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            p->_SetParam(client, changer, name, value, caption, description, 11, logChange);
        },
        true, true, false);
}

TGameDBSrv::SetParamResult SetSpecificParamSync(TDBManager& manager, const std::string& client,
                                                const std::string& changer, const std::string& name,
                                                const std::string& value, const std::string& caption,
                                                const std::string& description, bool logChange, unsigned waitMs)
{
    // Copies: a task that outlives a bounded wait must not reach into this frame.
    return manager.ExecuteSync<TGameDBSrv, TGameDBSrv::SetParamResult>(
        [=](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->_SetParam(client, changer, name, value, caption, description, 11, logChange);
        },
        TGameDBSrv::SetParamResult(), waitMs, false, true, false);
}

void DeleteSpecificParam(TDBManager& manager, const std::string& client, const std::string& name)
{
    manager.Enqueue(
        [client, name](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            // The result is dropped here, so a caller that must react to a failed delete has to
            // submit its own task.
            p->DeleteParamForIP(client, name);
        },
        true, true, false);
}

std::string ChangerText(const std::string& stationId, const std::string& author)
{
    // Counted in bytes, not characters. A 70-byte ASCII text keeps its first 63 bytes and gets the
    // bracket back, 64 in all; if byte 63 lies inside a character, that whole character goes and
    // the result is shorter.
    constexpr size_t kChangerBytes = 64;
    std::string text = stationId + " (" + author + ")";
    if (text.size() <= kChangerBytes) return text;
    // Cut before the closing bracket, at the start of a character.
    size_t cut = kChangerBytes - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text + ")";
}

} // namespace dbparams
