#include "sas/TSASModule.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/locks/TLocks.h"
#include "sas/TSASChannel.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
constexpr int kReadCacheGlobalWriteGlobal = 35;
}

TSASModule::TSASModule(TLocks* clientLocks) : mpClientLocks(clientLocks)
{
    if (gApplication != nullptr)
        gApplication->GetOrSet("LOCK_IF_ONLINE_COMMUNICATION_ERROR", "0", "Lock If Online Communication Down",
                               "Should the station be locked if communication with the online system is lost. 1-YES, "
                               "0-NO",
                               kReadCacheGlobalWriteGlobal, true);
    if (mpClientLocks == nullptr)
        return;
    mpClientLocks->AddGroup(kGroupLevel, "SAS Locks", kGroupId, TLocks::ADD_REPLACE);
    if (TLocks* group = mpClientLocks->GetGroup(kGroupLevel)) {
        group->AppendLock(kOnlineSystemLock, "Online system lock", 0, "");
        group->AppendLock(kTransactionPending, "Online system transaction pending", 0, "");
        group->AppendLock(kOnlineSystemDown, "Online system down", 338,
                          "Could not establish communication with online system");
        group->AppendLock(kEnhancedValidationLock, "Enhanced validation lock", 0, "");
        mLockGroupAdded = true;
    }
}

TSASModule::~TSASModule()
{
    // The module goes: its threads end whatever was asked before.
    RequestClose();
    Stop();
}

int32_t TSASModule::Load(void* /*startData*/)
{
    return 0;
}

int32_t TSASModule::Unload()
{
    Stop();
    return 0;
}

int32_t TSASModule::Start()
{
    Stop();
    auto channel = std::make_unique<TSASChannel>(this);
    channel->Settings() = mChannelSettings;
    channel->SetBaudRate(mChannelSettings.baud);
    Logf(sas::kLogInfo, 0, "SAS_6.0.2 channel opened with network address=%d on %s", mChannelSettings.address,
         mChannelSettings.port.c_str());
    if (channel->Open() != 1)
        return -1;
    mpChannel = std::move(channel);
    return 0;
}

int32_t TSASModule::Stop()
{
    if (mpChannel) {
        mpChannel->Close();
        mpChannel.reset();
    }
    return 0;
}

std::string TSASModule::StorePath() const
{
    return (mStoreDirectory.empty() ? std::string(".") : mStoreDirectory) + "/SAS_exceptions.db";
}

bool TSASModule::ReadExceptionText(std::string* text)
{
    std::lock_guard<std::mutex> lock(mStoreMutex);
    const std::string path = StorePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A missing store is an empty queue, made so the next run finds the file.
        std::ofstream create(path, std::ios::binary);
        create.put('\0');
        text->clear();
        return static_cast<bool>(create);
    }
    std::string content(kStoreLimit, '\0');
    in.read(content.data(), static_cast<std::streamsize>(kStoreLimit));
    content.resize(static_cast<size_t>(in.gcount()));
    if (content.size() == kStoreLimit && in.peek() != std::char_traits<char>::eof())
        Logf(sas::kLogWarn, 0, "SAS: %s is longer than %zu bytes; the rest is not read", path.c_str(), kStoreLimit);
    *text = content.substr(0, content.find('\0'));
    return true;
}

bool TSASModule::WriteExceptionText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mStoreMutex);
    const std::string path = StorePath();
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.put('\0');
        out.flush();
        if (!out)
            return false;
    }
    // Replaced in one step: a crash leaves the old queue or the new one, never half of one.
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

int TSASModule::LockRequest()
{
    RunQueued([this] { OnLockRequest(); });
    return 0;
}

int TSASModule::UnlockRequest()
{
    RunQueued([this] { OnUnlockRequest(); });
    return 0;
}

int TSASModule::SoundEnable()
{
    RunQueued([this] { OnSoundEnable(); });
    return 0;
}

int TSASModule::SoundDisable()
{
    RunQueued([this] { OnSoundDisable(); });
    return 0;
}

int TSASModule::RemoteHandpayReset()
{
    const int answer = GetHandpayAmount() != 0 ? 0 : 2;
    RunQueued([this] { OnRemoteHandpayReset(); });
    return answer;
}

int TSASModule::TicketBufferFull()
{
    RunQueued([this] { OnTicketBufferFull(); });
    return 1;
}

int TSASModule::OnLockRequest()
{
    Logf(sas::kLogPlain, 0, "Lock Reqest from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnUnlockRequest()
{
    Logf(sas::kLogPlain, 0, "Unlock Reqest from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnSoundEnable()
{
    Logf(sas::kLogPlain, 0, "Sound enable from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnSoundDisable()
{
    Logf(sas::kLogPlain, 0, "Sound disable from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnRemoteHandpayReset()
{
    Logf(sas::kLogPlain, 0, "Remote handpay reset from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnTicketBufferFull()
{
    Logf(sas::kLogPlain, 0, "Ticket buffer full - TILT TILT TILT - overload this virtual function.");
    return 0;
}
