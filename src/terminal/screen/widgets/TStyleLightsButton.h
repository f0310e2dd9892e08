#pragma once
// A number-group button of the number lights: while it is held, its numbers light up on its
// lights widget (the highlight flags); the release puts them out. Its own action does nothing;
// the layout listens to the button's action id as for any other button.
//
// Threads: mouse events in the main loop's GUI step, under the GUI lock like the lights' logic.
#include "gui/comp/TStyleButton2.h"

#include <array>
#include <string>

class TBets;
class TStyleLights;

class TStyleLightsButton : public TStyleButton2 {
public:
    static constexpr int kMaxPositions = 38;

    // The caption in white, no click sound; finds "Bets1" for the wheel order.
    explicit TStyleLightsButton(const std::string& caption);
    ~TStyleLightsButton() override;

    void mousePressed(gcn::MouseEvent& event) override;
    void mouseReleased(gcn::MouseEvent& event) override;
    void action(const gcn::ActionEvent& event) override {}

    // Flags every wheel position that holds the number (the layouts add a group one by one).
    void LightNumber(int number);
    bool IsNumberFlagged(int position) const;
    int GetCount() const { return mCount; }

    // The widget the button lights, set by the layout (not owned).
    void SetLights(TStyleLights* lights) { mpLights = lights; }
    TStyleLights* GetLights() const { return mpLights; }

private:
    TBets* mpBets = nullptr;
    int mCount = 0;
    std::array<bool, kMaxPositions> mNumberFlags{};
    TStyleLights* mpLights = nullptr;
};
