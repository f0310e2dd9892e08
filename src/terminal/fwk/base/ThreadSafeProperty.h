#pragma once
// Locking shared by every value the station hands between threads: an owner mark that any
// class can carry (ILockable), the same mark with a real mutex behind it (Lockable), a value
// guarded by that mutex (ThreadSafeProperty) and block guards over all of them.
//
// These are global names on purpose: timed tasks, application parameters and the SAS timer
// derive from ILockable directly, and they predate the framework namespace.
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

// An object whose lock records which thread took it. The base Lock/Unlock only move the
// owner mark and exclude nobody; classes that need mutual exclusion use Lockable.
class ILockable {
public:
    ILockable() = default;
    ILockable(const ILockable&) : ILockable() {}          // the owner mark is never copied
    ILockable& operator=(const ILockable&) { return *this; }
    virtual ~ILockable() = default;

    virtual void Lock() { mOwner.store(std::this_thread::get_id()); }
    virtual void Unlock() { mOwner.store(std::thread::id()); }

    bool IsOwnedByCurrentThread() const { return mOwner.load() == std::this_thread::get_id(); }

    // Takes the lock unless this thread is already marked as its owner; true when it took it.
    bool LockIfNotOwned()
    {
        if (IsOwnedByCurrentThread())
            return false;
        Lock();
        return true;
    }

    // Releases the lock when this thread is marked as its owner; true when it released it.
    bool UnlockIfOwned()
    {
        if (!IsOwnedByCurrentThread())
            return false;
        Unlock();
        return true;
    }

protected:
    void SetOwner(std::thread::id id) { mOwner.store(id); }

private:
    std::atomic<std::thread::id> mOwner{};
};

// ILockable with a mutex. With the recursive mutex (the default) the inner Unlock of a nested
// lock clears the owner mark although the outer level still holds the mutex; callers that
// rely on IsOwnedByCurrentThread must not nest.
template <class Mutex = std::recursive_mutex>
class Lockable : public ILockable {
public:
    Lockable() = default;
    Lockable(const Lockable&) : ILockable() {}           // each copy has its own mutex
    Lockable& operator=(const Lockable&) { return *this; }

    void Lock() override
    {
        mMutex.lock();   // throws std::system_error when the mutex cannot be taken
        SetOwner(std::this_thread::get_id());
    }

    void Unlock() override
    {
        SetOwner(std::thread::id());
        mMutex.unlock();
    }

private:
    Mutex mMutex;
};

// A value guarded by its own mutex, read and written whole. Value() hands out the stored
// value without locking, for callers that hold the lock over several steps (ScopedLock).
template <class T, class Mutex = std::recursive_mutex>
class ThreadSafeProperty : public Lockable<Mutex> {
public:
    ThreadSafeProperty() : mValue() {}
    ThreadSafeProperty(const T& value) : mValue(value) {}   // NOLINT: reads as the value it holds
    ThreadSafeProperty(const ThreadSafeProperty& other) : Lockable<Mutex>(), mValue(other.Get()) {}

    ThreadSafeProperty& operator=(const ThreadSafeProperty& other)
    {
        if (this != &other)
            Set(other.Get());
        return *this;
    }

    ThreadSafeProperty& Set(const T& value)
    {
        this->Lock();
        try {
            mValue = value;
        } catch (...) {
            this->Unlock();
            throw;
        }
        this->Unlock();
        return *this;
    }

    ThreadSafeProperty& operator=(const T& value) { return Set(value); }

    T Get() const
    {
        auto* self = const_cast<ThreadSafeProperty*>(this);
        self->Lock();
        try {
            T copy(mValue);
            self->Unlock();
            return copy;
        } catch (...) {
            self->Unlock();
            throw;
        }
    }

    operator T() const { return Get(); }   // NOLINT: a property reads as its value

    // The stored value itself; only while holding the property's lock.
    T& Value() { return mValue; }
    const T& Value() const { return mValue; }

private:
    T mValue;
};

// Holds the lock of one ILockable for a block. A copy takes one more lock level on the same
// object (only meaningful with a recursive mutex).
class ScopedLock {
public:
    ScopedLock() = default;

    explicit ScopedLock(ILockable* object)
    {
        if (object) {
            object->Lock();
            mObject.store(object);
        }
    }

    ScopedLock(const ScopedLock& other)
    {
        ILockable* object = other.mObject.load();
        if (object) {
            object->Lock();
            mObject.store(object);
        }
    }

    ScopedLock& operator=(const ScopedLock& other)
    {
        if (this == &other)
            return *this;
        ILockable* incoming = other.mObject.load();
        ILockable* previous = mObject.exchange(incoming);
        if (previous)
            previous->Unlock();
        if (incoming)
            incoming->Lock();
        return *this;
    }

    ~ScopedLock() { Unlock(); }

    // Releases the held lock once; later calls do nothing.
    void Unlock()
    {
        ILockable* object = mObject.exchange(nullptr);
        if (object)
            object->Unlock();
    }

    bool IsEmpty() const { return mObject.load() == nullptr; }

private:
    std::atomic<ILockable*> mObject{nullptr};
};

// Releases, for a block, a lock the calling thread holds, and takes it back at the end.
// A lock the thread does not own is left alone and the guard stays empty.
class ScopedUnlock {
public:
    ScopedUnlock() = default;

    explicit ScopedUnlock(ILockable* object)
    {
        if (object && object->UnlockIfOwned())
            mObject.store(object);
    }

    ScopedUnlock(const ScopedUnlock& other) { *this = other; }

    ScopedUnlock& operator=(const ScopedUnlock& other)
    {
        if (this == &other)
            return *this;
        Relock();
        ILockable* object = other.mObject.load();
        if (object && object->UnlockIfOwned())
            mObject.store(object);
        return *this;
    }

    ~ScopedUnlock() { Relock(); }

    bool IsEmpty() const { return mObject.load() == nullptr; }

private:
    void Relock()
    {
        ILockable* object = mObject.exchange(nullptr);
        if (object)
            object->LockIfNotOwned();
    }

    std::atomic<ILockable*> mObject{nullptr};
};
