// The AFT long polls the module answers on the channel thread.
#include "fwk/base/TLogManager.h"
#include "sas/SASPollResponses.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"

#include <string>

namespace sas {

int BuildAFTRegistrationResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module,
                                 TSASChannel& channel)
{
    answer.Clear();
    if (poll.Length() < 2)
        return 0;
    if (!module.IsParamEqual("AFT_SUPPORTED", "1"))
        return 1;
    const int code = poll.ByteAt(3);
    const bool takesKey = code == 0x00 || code == 0x01 || code == 0x40;
    // Code, asset number and key: the bytes up to offset 27, and the CRC after the POS ID.
    std::string key;
    uint32_t asset = 0;
    if (code < 0 || (takesKey && (!poll.ReadHexText(8, 20, &key) || !poll.ReadLE(4, 4, &asset)))) {
        Logf(kLogWarn, 0, "SAS: AFT registration poll too short: %s", poll.HexDump().c_str());
        return 1;
    }
    auto store = [&](const char* name, const std::string& value) { module.CreateParam(name, value, true, 1); };
    switch (code) {
    case 0x00:
        store("AFT_REGISTRATION_STATUS", "0");
        store("AFT_REGISTRATION_KEY", key);
        break;
    case 0x01:
        store("AFT_REGISTRATION_STATUS", "1");
        store("AFT_ASSET_NUMBER", std::to_string(asset));
        store("AFT_REGISTRATION_KEY", key);
        module.AddException(0x6D);   // registration acknowledged
        break;
    case 0x40:
        store("AFT_REGISTRATION_STATUS", "64");
        store("AFT_REGISTRATION_KEY", key);
        break;
    case 0x80:
        store("AFT_REGISTRATION_STATUS", "128");
        module.AddException(0x6E);   // registration cancelled
        break;
    default:
        break;   // 0xFF and any other code read the registration
    }
    if (!takesKey) {
        std::string stored;
        module.GetParamText("AFT_REGISTRATION_KEY", &stored);
        if (stored.size() != 40)
            store("AFT_REGISTRATION_KEY", std::string(40, '0'));
    }
    int status = 0;
    module.GetParamInt("AFT_REGISTRATION_STATUS", &status);
    uint64_t storedAsset = 0;
    module.GetParamInt64("AFT_ASSET_NUMBER", &storedAsset);
    std::string storedKey;
    module.GetParamText("AFT_REGISTRATION_KEY", &storedKey);
    if (storedKey.size() != 40)
        storedKey = std::string(40, '0');
    answer.Append(channel.Settings().address);
    answer.Append(0x73);
    answer.Append(29);
    answer.Append(static_cast<uint8_t>(status));
    answer.AppendLE(storedAsset, 4);
    answer.AppendDigitPairs(storedKey, 40);
    answer.Append(0x00, 4);   // POS ID
    answer.AppendCrcOfContent();
    return 1;
}

} // namespace sas
