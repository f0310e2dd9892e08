#pragma once
// Mixin of the operator-menu widgets that edit one parameter (text field, button, item selector).
// It follows the parameter's restriction bits, the parameter manager's restriction mask and
// restrictions of the widget's own, and tells the widget whether it is editable (state 0),
// restricted (1: the edit is refused with a message) or hidden (2), and which message to show
// when a restricted widget is touched.
//
// Restriction bits: 1 not editable under the station's jurisdiction, 2 editable only during a RAM
// clear, 4 editable only with the logic door open, 0x400 hidden; any other bit restricts without
// a message. The message follows the highest set bit.
//
// Threads: the action handlers run on the main thread, parameter listeners on the thread that
// changes the parameter; state and message are guarded so a widget may read them from another.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wsfwk_sdl2 {

class TAppParam;

class TDBParamControl {
public:
    enum RestrictionState : int32_t { RS_EDITABLE = 0, RS_RESTRICTED = 1, RS_HIDDEN = 2 };
    // Restriction bits that the widget adds from another parameter's value (e.g. 1024 to hide).
    using RestrictionFunction = std::function<int64_t(TAppParam* param)>;

    TDBParamControl();
    virtual ~TDBParamControl();
    TDBParamControl(const TDBParamControl&) = delete;
    TDBParamControl& operator=(const TDBParamControl&) = delete;

    // Binds a parameter (null or the null parameter leaves the control unbound); the next
    // ApplyPendingRefresh gives the first evaluation.
    void SetParam(TAppParam* param);
    TAppParam* GetParam() const { return mParam; }
    void ApplyPendingRefresh();
    int32_t GetRestrictionState() const { return mState.load(); }
    std::string GetRestrictionMessage() const;
    int64_t GetCustomRestrictions() const { return mCustomBits.load(); }

    // Recomputes state and message. flags: the change flags of the parameter (8 restrictions).
    // Widgets override it, call this version first and then show or hide themselves.
    virtual void UpdateRestrictions(TAppParam* param, int flags);
    // Adds a restriction of the widget's own that follows param (the bound one when null); the
    // function is asked at once and on every change of that parameter.
    void SetCustomRestrictions(RestrictionFunction function, TAppParam* param = nullptr);
    // Posts "ShowMenuPopupMessage" with the message (a const char* valid for the whole program)
    // when there is a message.
    void ShowRestrictionMessage();

    // Rebuilds the translated messages shared by all controls; runs on "LanguageChanged".
    static void OnLanguageChanged();

private:
    void OnRestrictionsChangeAction();
    void OnLanguageChangedAction();

    mutable std::mutex mMessageMutex;
    std::string mMessage;
    TAppParam* mParam = nullptr;
    int32_t mListenerId = 0;
    std::atomic<int32_t> mState{RS_EDITABLE};
    std::atomic<int64_t> mCustomBits{0};
    bool mRefreshPending = false;
    // Listeners SetCustomRestrictions added, taken off their parameters when the control goes.
    std::vector<std::pair<TAppParam*, int>> mCustomListeners;
};

} // namespace wsfwk_sdl2
