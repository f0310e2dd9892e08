#pragma once
// Hooks a module hands to the database provider, to keep work outside the database in step with
// the database: for every attempt of a task that ran, the DB manager runs exactly one of them, on
// the thread that ran the task, with no lock of the manager held:
//  - the commit hook once the attempt's work is committed (each task of a batch on its own, and a
//    task outside a transaction once it returned);
//  - the rollback hook once its work is undone: a rollback request, an attempt undone before a
//    retry, a failed commit, a connection lost during the task.
// A commit whose answer was lost is told once the outcome has been found out (before any other
// task runs); one that cannot be found out counts as undone. A hook must not queue and wait for
// another database task.
#include <memory>

class TDBCallBack {
public:
    virtual ~TDBCallBack() = default;
    virtual void Run() = 0;
};

// A hook bound to an object and one of its member operations.
template <class X>
class TDBMemberCallback : public TDBCallBack {
public:
    using Method = void (X::*)();
    TDBMemberCallback(X* object, Method method) : mObject(object), mMethod(method) {}
    void Run() override
    {
        if (mObject && mMethod) (mObject->*mMethod)();
    }

private:
    X* mObject;
    Method mMethod;
};
