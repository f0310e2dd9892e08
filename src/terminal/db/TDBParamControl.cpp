/*
 * Works out whether a control may edit its parameter and which text explains a refusal. Parameter
 * listeners, custom listeners, the restriction action and ApplyPendingRefresh all end in
 * UpdateRestrictions, which merges the parameter's bits with the control's own and stores a state
 * and a message. The texts live once per program in SharedMessages and are copied into each
 * control. The shared mutex and the control's own are never held together.
 */
#include "db/TDBParamControl.h"

#include <set>

#include "db/ILangMessageSource.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TActionMan.h"
#include "fwk/app/TAppModule.h"
#include "fwk/core/TAppParam.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TParamMan.h"

namespace wsfwk_sdl2 {

namespace {

constexpr int32_t kMsgRamClear = 1830;
constexpr int32_t kMsgLogicDoor = 1831;
constexpr int32_t kMsgJurisdiction = 1832;
constexpr int kFlagRestrictions = 8;
constexpr int kFlagAll = 31;

// Messages shared by all controls; rebuilt on a language change.
struct SharedMessages {
    std::mutex mutex;
    std::string ramClear;
    std::string logicDoor;
    std::string jurisdiction;
    // Every text ever posted with "ShowMenuPopupMessage": the handler may run after the control
    // or the language is gone, so the posted pointer has to stay valid.
    std::set<std::string> posted;
};

SharedMessages& Shared()
{
    static SharedMessages messages;
    return messages;
}

ILangMessageSource* FindMessageSource()
{
    if (!gApplication)
        return nullptr;
    TAppModule* module = gApplication->FindModule("LangMessages1");
    return module ? dynamic_cast<ILangMessageSource*>(module) : nullptr;
}

TActionMan* Bus()
{
    if (gApplication)
        return gApplication;
    TParamMan* params = TParamMan::Current();
    return params ? params->GetActionBus() : nullptr;
}

int64_t HighestBit(int64_t bits)
{
    // Walks up from bit 0 and keeps the last set bit it meets, so 6 (2 + 4) gives 4. Zero and
    // negative values give 0 because the loop does not start.
    int64_t highest = 0;
    for (int64_t bit = 1; bit != 0 && bit <= bits; bit <<= 1)
        if (bits & bit)
            highest = bit;
    return highest;
}

} // namespace

TDBParamControl::TDBParamControl()
{
    // The messages exist once a message source does; until then every control tries again.
    bool haveMessages = false;
    {
        // The lock ends with this block because OnLanguageChanged takes the same non-recursive
        // mutex and would deadlock if called under it.
        SharedMessages& shared = Shared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        haveMessages = !shared.ramClear.empty();
    }
    if (!haveMessages)
        OnLanguageChanged();

    if (TActionMan* bus = Bus()) {
        bus->AddActionListener("OnRestrictionsChange",
                               new TahMember<TDBParamControl>(this, &TDBParamControl::OnRestrictionsChangeAction),
                               AHT_MAIN);
        bus->AddActionListener("LanguageChanged",
                               new TahMember<TDBParamControl>(this, &TDBParamControl::OnLanguageChangedAction),
                               AHT_MAIN);
    }
}

TDBParamControl::~TDBParamControl()
{
    if (TActionMan* bus = Bus())
        bus->RemoveOwnerListeners(this, true);
    if (mParam && mListenerId != 0)
        mParam->RemoveListener(mListenerId);
    for (const auto& [param, id] : mCustomListeners)
        param->RemoveListener(id);
}

void TDBParamControl::SetParam(TAppParam* param)
{
    // The old listener is removed while mParam still names its owner, and the id returns to 0 so
    // that it is not removed twice. Custom listeners stay on the parameter they were added to.
    if (mParam && !mParam->IsNull() && mListenerId != 0)
        mParam->RemoveListener(mListenerId);
    mListenerId = 0;
    mParam = (param && !param->IsNull()) ? param : nullptr;
    // Set for an unbound control too, so that the refresh drops the old parameter's bits and
    // leaves just the custom ones.
    mRefreshPending = true;
    if (mParam)
        mListenerId = mParam->AddListener([this](TAppParam* changed, int flags) { UpdateRestrictions(changed, flags); },
                                          0);
}

void TDBParamControl::ApplyPendingRefresh()
{
    if (!mRefreshPending)
        return;
    // 31 includes the restriction flag 8, so the early return in UpdateRestrictions cannot skip
    // this evaluation.
    UpdateRestrictions(mParam, kFlagAll);
    mRefreshPending = false;
}

std::string TDBParamControl::GetRestrictionMessage() const
{
    std::lock_guard<std::mutex> lock(mMessageMutex);
    return mMessage;
}

void TDBParamControl::UpdateRestrictions(TAppParam* param, int flags)
{
    // A change of value, caption or description alone cannot change a plain control's restriction.
    if ((flags & kFlagRestrictions) == 0 && mCustomBits.load() == 0)
        return;

    int64_t bits = mCustomBits.load();
    if (param) {
        TParamMan* params = TParamMan::Current();
        const int64_t mask = params ? params->GetRestrictions() : TParamMan::kInitialRestrictions;
        bits |= param->HasRestriction(mask);
    }

    std::string message;
    {
        SharedMessages& shared = Shared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        // With 6 (RAM clear 2 and logic door 4) the door text wins. With 12 the highest bit is 8,
        // which has no text, so the message is empty although bit 4 is set.
        switch (HighestBit(bits)) {
        case TParamMan::R_JURISDICTION: message = shared.jurisdiction; break;
        case TParamMan::R_RAM_CLEAR: message = shared.ramClear; break;
        case TParamMan::R_LOGIC_DOOR: message = shared.logicDoor; break;
        default: break;   // no bit, hidden, or a restriction without a message
        }
    }
    {
        std::lock_guard<std::mutex> lock(mMessageMutex);
        mMessage = std::move(message);
    }
    if (bits == 0)
        mState = RS_EDITABLE;
    else
        mState = (bits & TParamMan::R_HIDE) ? RS_HIDDEN : RS_RESTRICTED;
}

void TDBParamControl::SetCustomRestrictions(RestrictionFunction function, TAppParam* param)
{
    // The fallback is resolved now, so a call without param has to follow SetParam; with neither
    // parameter the function is dropped.
    TAppParam* target = param ? param : mParam;
    if (!target)
        return;
    const int id = target->AddListener(
        [this, function](TAppParam* changed, int) {
            mCustomBits = function ? function(changed) : 0;
            // The restriction flag matters when the function has just returned 0: without it the
            // early return would apply and the old restriction would stay.
            UpdateRestrictions(mParam, kFlagRestrictions);
        },
        0);
    mCustomListeners.emplace_back(target, id);
    target->NotifyListeners(static_cast<unsigned>(id), 1);
}

void TDBParamControl::ShowRestrictionMessage()
{
    const std::string message = GetRestrictionMessage();
    if (message.empty())
        return;
    TActionMan* bus = Bus();
    if (!bus)
        return;
    const char* text = nullptr;
    {
        SharedMessages& shared = Shared();
        std::lock_guard<std::mutex> lock(shared.mutex);
        // Set nodes do not move and nothing is erased, so the pointer outlasts the lock and later
        // inserts. A repeated text reuses its node, so the set grows only with new texts.
        text = shared.posted.insert(message).first->c_str();
    }
    bus->PostAction("ShowMenuPopupMessage", const_cast<char*>(text), AHT_ANY);
}

void TDBParamControl::OnLanguageChanged()
{
    ILangMessageSource* source = FindMessageSource();
    if (!source)
        return;
    // Fetched before locking, so the shared mutex is held for the three moves and not during calls
    // into other objects.
    std::string ramClear = source->GetMessage(kMsgRamClear, "Only editable in RAM CLEAR");
    std::string logicDoor = source->GetMessage(kMsgLogicDoor, "Logic door is not opened");
    std::string jurisdiction = source->GetMessage(kMsgJurisdiction, "Uneditable in ");
    if (TParamMan* params = TParamMan::Current()) {
        TAppParam* name = params->GetParam("JURISDICTION", 15);
        if (name && !name->IsNull())
            jurisdiction += name->AsString();
    }
    SharedMessages& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.ramClear = std::move(ramClear);
    shared.logicDoor = std::move(logicDoor);
    shared.jurisdiction = std::move(jurisdiction);
}

void TDBParamControl::OnRestrictionsChangeAction()
{
    // The mask can change while the parameter does not; passing the restriction flag forces the
    // recomputation.
    UpdateRestrictions(mParam, kFlagRestrictions);
}

void TDBParamControl::OnLanguageChangedAction()
{
    OnLanguageChanged();
}

} // namespace wsfwk_sdl2
