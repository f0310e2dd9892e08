#pragma once
// A button that shows one of several images, its states, and steps to the next one at every click,
// wrapping round after the last. The states are the numbered caption images of a message id
// (TextImages/<language>/<id>_<n>.png, n from 1 up to the first missing one) or images the owner
// appends; without any it draws its caption as text. Draw thread for drawing; clicks in the main
// loop's GUI step.
#include <guichan/actionlistener.hpp>
#include <guichan/widgets/button.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace gcn {
class Image;
}

class TStyleStateButton : public gcn::Button, public gcn::ActionListener {
public:
    TStyleStateButton(const std::string& caption, int32_t messageId, const std::string& clickSound);
    ~TStyleStateButton() override;

    void draw(gcn::Graphics* graphics) override;
    void drawFrame(gcn::Graphics* /*graphics*/) override {}
    void mousePressed(gcn::MouseEvent& event) override;
    void mouseReleased(gcn::MouseEvent& event) override;
    void action(const gcn::ActionEvent& event) override;

    // Replaces the state images by those of the message id.
    void SetCaption(const std::string& text, int32_t messageId);
    // Takes an image-cache reference and appends the image as the next state.
    void AddStateImage(gcn::Image* image);
    void SetState(int state) { mState = state; }
    int GetState() const { return mState; }
    size_t GetStateCount() const { return mStates.size(); }
    gcn::Image* GetStateImage(size_t i) const { return i < mStates.size() ? mStates[i] : nullptr; }
    void SetInactive() { mActive = false; }
    void SetImageBorder(int border) { mImageBorder = border; }
    int GetImageBorder() const { return mImageBorder; }
    void SetStretch(bool stretch) { mStretch = stretch; }
    void SetImagePosition(int x, int y)
    {
        mImageX = x;
        mImageY = y;
    }
    // The image the last draw showed (null: none, or the caption).
    gcn::Image* GetDrawnImage() const { return mpDrawn; }

    std::string mClickSound;
    int mLanguage = -1;

private:
    void ClearStates();

    std::vector<gcn::Image*> mStates;   // one reference each
    int mImageX = 0;
    int mImageY = 0;
    int mState = 1;
    bool mActive = true;
    bool mStretch = false;
    int mImageBorder = 0;
    gcn::Image* mpDrawn = nullptr;
};
