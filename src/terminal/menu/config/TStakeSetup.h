#pragma once
// The stake setup panel: the six chip values and the betting limits of one stake (0..7, keys
// "STAKE<n>_..."), or the limits of the board as a whole (stake -1, keys without prefix). The
// playboard setup builds nine of them and opens one at a time.
//
// Every editor is bound to a parameter the game client registers for its stakes and reads into its
// limits; every bound parameter is watched, so a stored change asks for a restart. Auto Fill
// derives the limits and the chips from the straight-up minimum ("Min 35 to 1"); its button shows
// once that field holds an unsaved change and stays until a save. The panel refuses no value: a
// minimum above its maximum is stored as entered. Under the SIVRO layout there are no chip
// selectors.
//
// Save stores only for an authenticated attendant (the button and the "btnRepeat" key alike) and
// then hides the panel; Cancel reloads the stored values and hides it.
//
// Threads: construction where the playboard setup is built; logic and action on the main loop,
// OnShowBegin and OnHideBegin on the draw thread, all under the GUI lock.
#include "menu/setup/TSetupBase.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TDBEdit;
class TStyleButton2;
class TStyleLabel;
class TStyleSlider;

class TStakeSetup : public TSetupBase {
public:
    static constexpr int kChips = 6;
    static constexpr int kLimitFields = 18;

    TStakeSetup(int stake, gcn::Container* parent, int x, int y, int width, int height);
    ~TStakeSetup() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    std::string Validate(const std::string& domainId) override;
    void AfterSaveData(const std::string& domainId) override;
    // The chip selectors show the values just reloaded.
    void AfterRefresh() override;

    // The leading decimal number of the "Min 35 to 1" field, 0 when it begins with none.
    virtual int32_t GetStraightUpMinimum();
    // Binds every editor (and the bound list) to the parameters of another stake.
    virtual void SetStake(int stake);

    // "" for the board, "STAKE<n>_" for stake n.
    static std::string KeyPrefix(int stake);
    // The amounts Auto Fill writes for a straight-up minimum v, in the order of kAutoFillKeys, then
    // the six chips; none when v is negative or an amount passes the 32-bit range.
    struct AutoFillValues {
        std::vector<int32_t> limits;   // by kAutoFillKeys
        std::array<int32_t, kChips> chips{};
    };
    static std::optional<AutoFillValues> ComputeAutoFill(int64_t v);
    static const std::array<const char*, 15> kAutoFillKeys;

    // ---- for the playboard setup and tests ---------------------------------------------------
    int GetStake() const { return mStake; }
    // Showing the panel keeps the values of the last refresh (and the edits made since).
    void SetSkipRefreshOnShow(bool skip) { mNoRefreshOnShow = skip; }
    TStyleSlider* GetChipSelector(int chip) const { return mpChips.at(static_cast<size_t>(chip - 1)); }
    // The limit field of a base key ("MIN_BET_35_1", "BET_MAX_PB", ...), null when there is none.
    TDBEdit* GetField(const std::string& baseKey) const;
    TStyleButton2* GetAutoFillButton() const { return mpAutoFillButton; }
    TStyleLabel* GetSubtitleLabel() const { return mpSubtitleLabel; }

private:
    struct Field {
        const char* key;
        TDBEdit* edit;
    };
    void AutoFill();
    void UpdateTitle();
    wsfwk_sdl2::TAppParam* Lookup(const std::string& baseKey) const;
    void SetButtonCaptions();

    int mStake;
    std::string mPrefix;
    std::array<TStyleSlider*, kChips> mpChips{};
    std::vector<Field> mFields;
    TStyleButton2* mpAutoFillButton = nullptr;
};
