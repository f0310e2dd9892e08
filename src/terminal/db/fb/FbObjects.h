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
    void Connect() override;
    bool Connected() const override { return mHandle != 0; }
    void Disconnect() override;
    void Drop() override;

    isc_db_handle& Handle() { return mHandle; }
    void Register(Child* child);
    void Unregister(Child* child);

private:
    ParamBlock Dpb() const;
    void DetachChildren();

    std::string mServer, mName, mUser, mPassword, mRole, mCharSet;
    isc_db_handle mHandle = 0;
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
