// Databases and transactions of the Firebird layer.
#include <algorithm>
#include <mutex>
#include <vector>

#include "db/fb/FbStatus.h"
#include "db/fb/FbObjects.h"

namespace IBPP {
namespace detail {

// Manages the life of a database connection and of the transactions on it through the client
// library's handles, where a zero handle means not connected or not started. Transactions hold
// their database by shared pointer and register with it as raw Child pointers, so the database
// outlives them and can make them let go before it detaches or drops. Connect must come before
// Start, and Start before a commit or rollback. Busy marks the server calls, so that another
// thread can see how long one has been running and call Abort.
DatabaseImpl::DatabaseImpl(std::string server, std::string name, std::string user, std::string password,
                           std::string role, std::string charSet)
    : mServer(std::move(server)), mName(std::move(name)), mUser(std::move(user)),
      mPassword(std::move(password)), mRole(std::move(role)), mCharSet(std::move(charSet))
{
}

DatabaseImpl::~DatabaseImpl()
{
    try {
        Disconnect();
    } catch (...) {
        // A connection that cannot be closed cleanly is abandoned with its object.
    }
}

ParamBlock DatabaseImpl::Dpb() const
{
    // Empty settings are left out of the block instead of being sent as empty values. AddString
    // throws for a value above 255 bytes, so such a setting fails before the server is contacted.
    ParamBlock dpb(isc_dpb_version1);
    if (!mUser.empty()) dpb.AddString(isc_dpb_user_name, mUser);
    if (!mPassword.empty()) dpb.AddString(isc_dpb_password, mPassword);
    if (!mRole.empty()) dpb.AddString(isc_dpb_sql_role_name, mRole);
    if (!mCharSet.empty()) dpb.AddString(isc_dpb_lc_ctype, mCharSet);
    if (mConnectTimeout > 0) dpb.AddInt(isc_dpb_connect_timeout, mConnectTimeout);
    return dpb;
}

void DatabaseImpl::Create(int dialect)
{
    if (mHandle) throw LogicException("Database::Create", "database is connected");
    ParamBlock dpb = Dpb();
    dpb.AddInt(isc_dpb_sql_dialect, dialect);
    if (!mCharSet.empty()) dpb.AddString(isc_dpb_set_db_charset, mCharSet);
    ISC_STATUS_ARRAY status;
    std::string cs = ConnectString(mServer, mName);
    isc_create_database(status, 0, cs.c_str(), &mHandle, dpb.Size(), dpb.Data(), 0);
    Check(status, "Database::Create");
    // Creating also attaches, so the new database is detached at once and the object ends up not
    // connected; Connect is a separate step. The handle is cleared before the check, so this holds
    // even when detaching fails.
    isc_detach_database(status, &mHandle);
    mHandle = 0;
    Check(status, "Database::Create");
}

void DatabaseImpl::Connect()
{
    if (mHandle) return;
    ParamBlock dpb = Dpb();
    ISC_STATUS_ARRAY status;
    std::string cs = ConnectString(mServer, mName);
    // The attach works on a local handle, and SetHandle publishes it only after the check. A
    // failed attempt leaves the object not connected, and Abort finds no handle.
    isc_db_handle h = 0;
    isc_attach_database(status, 0, cs.c_str(), &h, dpb.Size(), dpb.Data());
    Check(status, "Database::Connect");
    SetHandle(h);
}

int64_t DatabaseImpl::AttachmentId()
{
    if (!mHandle) ThrowNotConnected("Database::AttachmentId");
    Busy busy(*this);
    char item = isc_info_attachment_id;
    char buf[32];
    ISC_STATUS_ARRAY status;
    isc_database_info(status, &mHandle, 1, &item, sizeof buf, buf);
    Check(status, "Database::AttachmentId");
    if (buf[0] != isc_info_attachment_id) throw LogicException("Database::AttachmentId", "no answer");
    // The answer is the item byte, a two-byte length with the low byte first, then the number
    // itself, which therefore starts at offset 3.
    const short len = static_cast<short>(isc_vax_integer(buf + 1, 2));
    return isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(buf + 3), len);
}

void DatabaseImpl::Abort()
{
    // Runs on another thread than the connection's, so it reads the atomic copy and leaves mHandle
    // alone. The copy is zero while not connected, and then nothing is done.
    isc_db_handle h = mAbortHandle.load();
    if (!h) return;
    ISC_STATUS_ARRAY status;
    fb_cancel_operation(status, &h, fb_cancel_abort);
}

void DatabaseImpl::Register(Child* child)
{
    std::lock_guard lock(mChildMutex);
    mChildren.push_back(child);
}

void DatabaseImpl::Unregister(Child* child)
{
    std::lock_guard lock(mChildMutex);
    mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), child), mChildren.end());
}

void DatabaseImpl::DetachChildren()
{
    std::vector<Child*> children;
    {
        std::lock_guard lock(mChildMutex);
        // OnDetach is called on a copy, without the mutex, because it makes library calls that can
        // take long and would block Register and Unregister meanwhile.
        children = mChildren;
    }
    // Statements and events first, transactions last: the engine refuses to detach while a
    // transaction is open, and rolling back is what dropping an open transaction means anyway.
    for (Child* c : children)
        if (!c->IsTransaction()) c->OnDetach();
    for (Child* c : children)
        if (c->IsTransaction()) c->OnDetach();
}

void DatabaseImpl::Disconnect()
{
    if (!mHandle) return;
    Busy busy(*this);
    DetachChildren();
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &mHandle);
    if (status[0] == 1 && status[1] != 0) {
        // The handle is unusable either way; forget it so a reconnect starts clean.
        SetHandle(0);
        Check(status, "Database::Disconnect");
    }
    SetHandle(0);
}

void DatabaseImpl::Drop()
{
    if (!mHandle) throw LogicException("Database::Drop", "database is not connected");
    Busy busy(*this);
    DetachChildren();
    ISC_STATUS_ARRAY status;
    isc_drop_database(status, &mHandle);
    // A refused drop throws before the handle is forgotten. By then the children have already let
    // go, and open transactions are rolled back.
    Check(status, "Database::Drop");
    SetHandle(0);
}

// ------------------------------------------------------------------ transactions

TransactionImpl::TransactionImpl(Database db, TAM am, TIL il, TLR lr, TFF flags)
    : mDb(std::move(db)), mAm(am), mIl(il), mLr(lr), mFlags(flags)
{
    // Impl throws for an empty Database, so a transaction without a connection object is never
    // built. The destructor takes this raw pointer out again.
    Impl(mDb)->Register(this);
}

TransactionImpl::~TransactionImpl()
{
    try {
        if (mHandle) Rollback();
    } catch (...) {
        // Rolling back a transaction whose connection is gone cannot succeed; the server does it.
    }
    Impl(mDb)->Unregister(this);
}

void TransactionImpl::OnDetach()
{
    // The status is not checked: an exception here would stop DetachChildren before the remaining
    // children had let go. Started answers false afterwards, whatever the server said.
    ISC_STATUS_ARRAY status;
    if (mHandle) isc_rollback_transaction(status, &mHandle);
    mHandle = 0;
}

void TransactionImpl::Start()
{
    if (mHandle) return;
    isc_db_handle* dbh = &Impl(mDb)->Handle();
    if (!*dbh) ThrowNotConnected("Transaction::Start");
    DatabaseImpl::Busy busy(*Impl(mDb));
    std::string tpb;
    tpb.push_back(isc_tpb_version3);
    tpb.push_back(mAm == amRead ? isc_tpb_read : isc_tpb_write);
    // ilReadDirty does not read uncommitted data: it maps to read committed with record versions,
    // which returns the last committed version of a row another transaction is changing. With
    // ilReadCommitted such a row is a conflict, which waits or fails according to mLr.
    switch (mIl) {
    case ilConcurrency: tpb.push_back(isc_tpb_concurrency); break;
    case ilConsistency: tpb.push_back(isc_tpb_consistency); break;
    case ilReadDirty:
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
        break;
    case ilReadCommitted:
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_no_rec_version);
        break;
    }
    tpb.push_back(mLr == lrWait ? isc_tpb_wait : isc_tpb_nowait);
    if (mFlags & tfIgnoreLimbo) tpb.push_back(isc_tpb_ignore_limbo);
    if (mFlags & tfAutoCommit) tpb.push_back(isc_tpb_autocommit);
    if (mFlags & tfNoAutoUndo) tpb.push_back(isc_tpb_no_auto_undo);
    ISC_STATUS_ARRAY status;
    // mHandle is set only after the check, so a failed start leaves the transaction not started
    // and Start can be called again.
    isc_tr_handle h = 0;
    isc_start_transaction(status, &h, 1, dbh, static_cast<unsigned short>(tpb.size()), tpb.data());
    Check(status, "Transaction::Start");
    mHandle = h;
}

void TransactionImpl::Commit()
{
    if (!mHandle) throw LogicException("Transaction::Commit", "transaction is not started");
    DatabaseImpl::Busy busy(*Impl(mDb));
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &mHandle);
    // The check comes before the handle is cleared, so a failed commit does not pass for a
    // finished one: while the handle is still set, Started stays true and the caller or the
    // destructor can roll back. Rollback differs and forgets the handle even on failure.
    Check(status, "Transaction::Commit");
    mHandle = 0;
}

void TransactionImpl::CommitRetain()
{
    if (!mHandle) throw LogicException("Transaction::CommitRetain", "transaction is not started");
    DatabaseImpl::Busy busy(*Impl(mDb));
    ISC_STATUS_ARRAY status;
    // Retaining commits the work but keeps the transaction open under the same handle, so mHandle
    // is not cleared and no new Start is needed. RollbackRetain likewise keeps it open after
    // undoing the work.
    isc_commit_retaining(status, &mHandle);
    Check(status, "Transaction::CommitRetain");
}

void TransactionImpl::Rollback()
{
    if (!mHandle) throw LogicException("Transaction::Rollback", "transaction is not started");
    DatabaseImpl::Busy busy(*Impl(mDb));
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &mHandle);
    if (status[0] == 1 && status[1] != 0) {
        // A rollback that fails leaves nothing usable behind (typically a lost connection).
        mHandle = 0;
        Check(status, "Transaction::Rollback");
    }
    mHandle = 0;
}

void TransactionImpl::RollbackRetain()
{
    if (!mHandle) throw LogicException("Transaction::RollbackRetain", "transaction is not started");
    DatabaseImpl::Busy busy(*Impl(mDb));
    ISC_STATUS_ARRAY status;
    isc_rollback_retaining(status, &mHandle);
    Check(status, "Transaction::RollbackRetain");
}

DatabaseImpl* Impl(const Database& db)
{
    // The cast gives null for an empty pointer as well as for an object of another class, so both
    // end in the exception.
    auto* impl = dynamic_cast<DatabaseImpl*>(db.get());
    if (!impl) throw LogicException("Database", "no database object");
    return impl;
}

TransactionImpl* Impl(const Transaction& tr)
{
    auto* impl = dynamic_cast<TransactionImpl*>(tr.get());
    if (!impl) throw LogicException("Transaction", "no transaction object");
    return impl;
}

} // namespace detail

Database DatabaseFactory(const std::string& server, const std::string& databaseName, const std::string& user,
                         const std::string& password, const std::string& role, const std::string& charSet)
{
    return Database(std::make_shared<detail::DatabaseImpl>(server, databaseName, user, password, role, charSet));
}

Transaction TransactionFactory(const Database& db, TAM am, TIL il, TLR lr, TFF flags)
{
    // Called for its check alone; the returned pointer is not needed.
    detail::Impl(db);
    return Transaction(std::make_shared<detail::TransactionImpl>(db, am, il, lr, flags));
}

} // namespace IBPP
