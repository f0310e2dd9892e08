#pragma once
// Binding of statement parameters for the SQL services: every value a service sends reaches the
// database as a bound parameter, never as text spliced into the statement, so a quote or any other
// character in an id, a name or a message is stored as it is and cannot change the statement.
#include "db/fb/IBPP.h"

#include <cstdint>
#include <string>

namespace sqlbind {

// A parameter bound as SQL NULL.
struct Null {};
constexpr Null null{};

// A text that is bound as NULL when it is empty.
struct TextOrNull {
    const std::string& text;
};
// An integer that is bound as NULL when it is negative.
struct IntOrNull {
    int64_t value;
};

inline void BindOne(IBPP::IStatement& st, int i, Null) { st.SetNull(i); }
inline void BindOne(IBPP::IStatement& st, int i, const std::string& v) { st.Set(i, v); }
inline void BindOne(IBPP::IStatement& st, int i, const char* v) { st.Set(i, std::string(v)); }
inline void BindOne(IBPP::IStatement& st, int i, int32_t v) { st.Set(i, v); }
inline void BindOne(IBPP::IStatement& st, int i, int64_t v) { st.Set(i, v); }
// Unsigned ids (games, money records) travel as the same 64 bits, as the database stores them.
inline void BindOne(IBPP::IStatement& st, int i, uint64_t v) { st.Set(i, static_cast<int64_t>(v)); }
inline void BindOne(IBPP::IStatement& st, int i, double v) { st.Set(i, v); }
inline void BindOne(IBPP::IStatement& st, int i, TextOrNull v)
{
    if (v.text.empty()) st.SetNull(i);
    else st.Set(i, v.text);
}
inline void BindOne(IBPP::IStatement& st, int i, IntOrNull v)
{
    if (v.value < 0) st.SetNull(i);
    else st.Set(i, v.value);
}

template <class... A>
void Bind(IBPP::IStatement& st, const A&... args)
{
    int i = 0;
    (BindOne(st, ++i, args), ...);
}

// Prepares sql on the statement, binds the arguments in order and executes it. Throws what the
// database layer throws.
template <class... A>
void Run(IBPP::Ptr<IBPP::IStatement>& st, const std::string& sql, const A&... args)
{
    st->Prepare(sql);
    Bind(*st, args...);
    st->Execute();
}

// The same for statements whose failure the caller turns into a result code: true when it ran.
// A lost connection is not a result: it goes on to the task, so the DB thread learns of it.
template <class... A>
bool TryRun(IBPP::Ptr<IBPP::IStatement>& st, const std::string& sql, const A&... args)
{
    try {
        Run(st, sql, args...);
        return true;
    } catch (const std::exception& e) {
        if (IBPP::IsConnectionLost(e)) throw;
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace sqlbind
