#pragma once
// Private to the Firebird layer: the concrete database, transaction, statement, events and service
// objects behind the IBPP interfaces.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "db/fb/FbStatus.h"

namespace IBPP::detail {

// Something made on a database connection that must let go of its handle before the connection
// closes (statements, events, transactions).
class Child {
public:
    virtual ~Child() = default;
    virtual void OnDetach() = 0;
    virtual bool IsTransaction() const { return false; }
};

class DatabaseImpl : public IDatabase {
public:
    DatabaseImpl(std::string server, std::string name, std::string user, std::string password, std::string role,
                 std::string charSet);
    ~DatabaseImpl() override;
    const std::string& ServerName() const override { return mServer; }
    const std::string& DatabaseName() const override { return mName; }
    const std::string& Username() const override { return mUser; }
    const std::string& CharSet() const override { return mCharSet; }
    void Create(int dialect) override;
    void SetConnectTimeout(int seconds) override { mConnectTimeout = seconds; }
    void Connect() override;
    bool Connected() const override { return mHandle != 0; }
    void Disconnect() override;
    void Drop() override;
    int64_t AttachmentId() override;
    int64_t BusySinceMs() const override { return mBusySince.load(); }
    void Abort() override;

    isc_db_handle& Handle() { return mHandle; }
    void Register(Child* child);
    void Unregister(Child* child);

    // Marks a request to the server as under way for the life of the object (see BusySinceMs).
    class Busy {
    public:
        explicit Busy(DatabaseImpl& db) : mDb(db)
        {
            if (mDb.mBusyDepth++ == 0) mDb.mBusySince.store(SteadyMs());
        }
        ~Busy()
        {
            if (--mDb.mBusyDepth == 0) mDb.mBusySince.store(0);
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        DatabaseImpl& mDb;
    };

private:
    ParamBlock Dpb() const;
    void DetachChildren();
    void SetHandle(isc_db_handle h)
    {
        mHandle = h;
        mAbortHandle.store(h);
    }

    std::string mServer, mName, mUser, mPassword, mRole, mCharSet;
    int mConnectTimeout = 0;
    isc_db_handle mHandle = 0;
    // A copy of the handle for Abort, which runs on another thread than the connection's.
    std::atomic<isc_db_handle> mAbortHandle{0};
    std::atomic<int64_t> mBusySince{0};
    std::atomic<int> mBusyDepth{0};
    std::mutex mChildMutex;
    std::vector<Child*> mChildren;
};

class TransactionImpl : public ITransaction, public Child {
public:
    TransactionImpl(Database db, TAM am, TIL il, TLR lr, TFF flags);
    ~TransactionImpl() override;
    void Start() override;
    bool Started() const override { return mHandle != 0; }
    void Commit() override;
    void CommitRetain() override;
    void Rollback() override;
    void RollbackRetain() override;

    void OnDetach() override;
    bool IsTransaction() const override { return true; }
    isc_tr_handle& Handle() { return mHandle; }
    const Database& Db() const { return mDb; }

private:
    Database mDb;
    TAM mAm;
    TIL mIl;
    TLR mLr;
    TFF mFlags;
    isc_tr_handle mHandle = 0;
};

DatabaseImpl* Impl(const Database& db);
TransactionImpl* Impl(const Transaction& tr);

} // namespace IBPP::detail
