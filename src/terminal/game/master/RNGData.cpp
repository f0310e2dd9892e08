/*
 * Keeps a wheel's description, link and win history behind one mutex. Getters return copies, so
 * callers work on them without the lock.
 */
#include "game/master/RNGData.h"

#include "game/master/MasterLink.h"

MasterLinkPtr MakeMasterLink(const std::string& host, int port)
{
    MasterLinkClient* link = whclient_Create(host.c_str(), port, false);
    // Without this test, the deleter would later be run on a null link.
    if (!link)
        return nullptr;
    return MasterLinkPtr(link, &whclient_Destroy);
}

RNGData::RNGData(Instance instance) : mInstance(std::move(instance)) {}

RNGData::Instance RNGData::GetInstance() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInstance;
}

void RNGData::SetInstance(const Instance& instance)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInstance = instance;
}

std::string RNGData::GetId() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInstance.ID;
}

std::string RNGData::GetType() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInstance.TYPE;
}

MasterLinkPtr RNGData::GetLink() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The caller's copy keeps the link alive even if SetLink replaces it meanwhile.
    return mLink;
}

void RNGData::SetLink(MasterLinkPtr link)
{
    // Declared outside the inner block to outlive the lock; otherwise other accessors could wait
    // for whclient_Destroy.
    MasterLinkPtr old;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        old = std::move(mLink);
        mLink = std::move(link);
    }
    // The old link (when this was its last holder) stops outside the record's lock.
}

std::vector<std::pair<int, int64_t>> RNGData::GetWinHistory() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mWinHistory;
}

void RNGData::SetWinHistory(std::vector<std::pair<int, int64_t>> history)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The caller's copy was made before the lock; only the move happens under it.
    mWinHistory = std::move(history);
}
