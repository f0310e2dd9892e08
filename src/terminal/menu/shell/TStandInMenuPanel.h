#pragma once
// A first-level panel of the attendant menu whose own build has not come yet: a titled menu panel
// that says so and closes with its Exit ("btnClear", also the player keyboard's key), back to the
// main menu. The main menu creates, shows and hides it as it will the real panel, so its buttons,
// rights and checks work on the real base. Each is replaced by its own class later.
#include "gui/comp/TMenuPanelBase.h"

#include <string>

class TStyleLabel;

class TStandInMenuPanel : public TMenuPanelBase {
public:
    static constexpr const char* kNotAvailable = "Not available in this version of the station";

    TStandInMenuPanel(gcn::Container* parent, int x, int y, int width, int height, int titleId,
                      const std::string& title);
    void SetCaptions() override;
    void action(const gcn::ActionEvent& event) override;
    const std::string& GetTitle() const { return mTitle; }
    std::string GetShownTitle() const;

private:
    int mTitleId;
    std::string mTitle;
    TStyleLabel* mpLblTitle = nullptr;
    TStyleLabel* mpLblNote = nullptr;
};
