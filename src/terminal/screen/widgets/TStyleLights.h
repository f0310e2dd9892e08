#pragma once
// The wheel as a ring of number lights: one light per wheel position (37, or 38 on a double-zero
// wheel), lit while any bet on the table covers its number, with a running light that circles the
// wheel once betting closes and stops on the winning number, and number-group buttons
// (TStyleLightsButton) that light their numbers while they are held.
//
// Every light is a full-widget picture in which only that light's area is visible; the widget
// draws one picture per light (off, covered or running), only the part of it that shows (found
// when the picture is first drawn), so a frame costs the lights' own area, not 38 widgets' worth.
//
// Threads: logic (the running light and the bet codes) in the GUI logic of the main loop, draw on
// the draw thread; the two never overlap. The layouts write the running-light fields from their
// action handlers in the GUI logic.
#include "gui/comp/TStyleContainer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Image;
}
class TBets;
class TStyleLightsButton;

class TStyleLights : public TStyleContainer {
public:
    static constexpr int kMaxLights = 38;
    // Picture kinds of a light.
    enum Kind : int { KIND_OFF = 0, KIND_COVERED = 1, KIND_RUNNING = 2, KIND_UNUSED = 3 };
    static constexpr int kKinds = 4;
    // SetNumberFlag kinds.
    enum Flag : int { FLAG_CLEAR_ALL = 0, FLAG_BET = 1, FLAG_RUNNING = 2, FLAG_HIGHLIGHT = 3 };

    // Not focusable, left out of tab navigation. Finds "Bets1"; without it there are no lights.
    TStyleLights(gcn::Container* parent, int x, int y, int width, int height);
    // Gives back the pictures' references and deletes the buttons made by AddButton.
    ~TStyleLights() override;
    TStyleLights(const TStyleLights&) = delete;
    TStyleLights& operator=(const TStyleLights&) = delete;

    void draw(gcn::Graphics* graphics) override;
    // While visible: one running-light step, then the bet codes from the table.
    void logic() override;

    // Takes a reference on the image; ignored for a position or kind out of range or no image.
    void SetLightImage(int position, int kind, gcn::Image* image);
    // A number-group button (owned by this widget) at (x, y); the caller gives it its lights widget
    // and its numbers.
    TStyleLightsButton* AddButton(const std::string& actionId, const std::string& caption, int x, int y, int width,
                                  int height);
    // FLAG_CLEAR_ALL clears every bet code, running-light and highlight flag; the other kinds set
    // that flag on every position whose number is the given one (a bet code of 1).
    void SetNumberFlag(int number, int kind);
    void ClearButtonHighlights();
    // The highlight flag of one wheel position (the buttons light theirs by position).
    void SetHighlightAt(int position);

    // The bet codes of the table as the lights show them, by wheel position: 0 when no bet covers
    // the number, else the code of the covering bet (2 straight up, 3 split or neighbour split,
    // 4 and 5 trio and corner kinds, 6 lines, 7 five numbers).
    static void ComputeBetCodes(TBets& bets, bool doubleZero, std::array<int, kMaxLights>& codes);

    int GetCount() const { return mCount; }
    TBets* GetBets() const { return mpBets; }
    // -1 outside the lights.
    int GetNumber(int position) const;
    int GetBetCode(int position) const;
    bool IsRunningLit(int position) const;
    bool IsHighlighted(int position) const;
    gcn::Image* GetLightImage(int position, int kind) const;
    // The picture kind a light is drawn with now.
    int GetShownKind(int position) const;

    // The running light, driven by the layouts: on while betting is closed, with the winning
    // number as target once it is known (-1 none); the position moves one step per logic pass.
    bool mRunning = false;
    int mTargetNumber = -1;
    int mCurrentPosition = 0;

private:
    // The part of a picture that shows: unknown until first drawn; the whole picture when it
    // cannot be told.
    struct Shown {
        bool known = false;
        int x = 0, y = 0, w = 0, h = 0;
    };
    struct Light {
        int number = -1;
        std::array<gcn::Image*, kKinds> images{};
        std::array<Shown, kKinds> shown{};
    };
    bool HasLight(int position) const { return position >= 0 && position < mCount; }
    void StepRunningLight();
    // Draw thread: the shown part of a light's picture, measured on the graphics' renderer.
    const Shown& ShownPart(Light& light, int kind, gcn::Graphics* graphics);

    TBets* mpBets = nullptr;
    bool mDoubleZero = false;
    int mCount = 0;
    std::array<Light, kMaxLights> mLights{};
    std::array<int, kMaxLights> mBetCodes{};
    std::array<bool, kMaxLights> mRunningFlags{};
    std::array<bool, kMaxLights> mHighlights{};
    int mSrcW = 0;
    int mSrcH = 0;
    std::vector<std::unique_ptr<TStyleLightsButton>> mButtons;
};
