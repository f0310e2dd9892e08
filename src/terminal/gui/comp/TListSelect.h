#pragma once
// A vertical value selector: a column of items (rendered texts or images) that scrolls under a
// fixed highlight band between two arrow bands; the item in the band is the selected one. Moved by
// dragging a finger over it (with a coasting fling that settles on whole items), by the element
// keys of the operator panels (Step) and by the black and red betting keys; it clicks whenever
// another item passes the band and can light a cabinet key's lamp.
//
// Threads: draw on the draw thread; keys, gestures and actions in the main loop's GUI step; they
// take turns on the application's GUI lock.
#include "gui/TAnimation.h"
#include "gui/comp/TActionElement.h"

#include <guichan/actionlistener.hpp>
#include <guichan/color.hpp>
#include <guichan/focuslistener.hpp>
#include <guichan/keylistener.hpp>
#include <guichan/mouselistener.hpp>
#include <guichan/widget.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gcn {
class Container;
class Image;
}
class BitmapFont;
typedef struct _TTF_Font TTF_Font;

struct TListSelectItem {
    TListSelectItem() = default;
    ~TListSelectItem();
    TListSelectItem(const TListSelectItem&) = delete;
    TListSelectItem& operator=(const TListSelectItem&) = delete;

    gcn::Image* mpImage = nullptr;   // one counted reference of the item's
    std::string mText;
    int mWidth = 0;
    int mHeight = 0;
    bool mFromText = false;
    gcn::Color mColor;
};

class TListSelect : public gcn::Widget,
                    public gcn::KeyListener,
                    public gcn::MouseListener,
                    public gcn::FocusListener,
                    public gcn::ActionListener,
                    public TActionElement {
public:
    static constexpr int64_t kFlingMs = 4000;

    TListSelect(gcn::Container* parent, int x, int y, int width, int height, int itemPitch, const std::string& sound);
    ~TListSelect() override;

    void draw(gcn::Graphics* graphics) override;
    void drawFrame(gcn::Graphics* /*graphics*/) override {}
    void keyReleased(gcn::KeyEvent& event) override;
    void action(const gcn::ActionEvent& event) override;

    void SetSelected(bool selected) override { mSelected = selected; }
    bool IsSelected() override { return mSelected; }
    bool IsShown() override;
    bool IsEnabled() override { return isEnabled(); }
    bool IsLocked() override { return false; }
    void Activate() override { distributeActionEvent(); }
    void Step(int direction) override;

    void AddItem(const std::string& text, gcn::Image* image, const gcn::Color& colour);
    void InsertItem(int index, const std::string& text, gcn::Image* image, const gcn::Color& colour);
    void RemoveItem(int index);
    void Clear();
    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return mSelectedIndex; }
    void SelectNext();
    void SelectPrevious();
    void ScrollBy(int pixels);
    void SetTrueTypeFont(TTF_Font* font);
    void SetBitmapFont(BitmapFont* font, bool closeTrueType);
    void SetKeyLight(uint8_t state);
    float GetPosition() const { return mPosition; }
    const TAnimation& GetFling() const { return mFling; }
    const TListSelectItem* GetItem(int i) const;

    static float DetentEasing(const TAnimation& animation, float progress);

    uint16_t mKeyIndex = 0;
    std::string mSound;
    std::function<void(int)> mOnSelectionChanged;
    std::function<void(int)> mOnSelectionSettled;

private:
    std::unique_ptr<TListSelectItem> CreateItem(const std::string& text, gcn::Image* image, const gcn::Color& colour);
    void RenderText(TListSelectItem& item);
    void Settled();

    bool mSelected = false;
    int mSelectedIndex = -1;
    int mLastSoundIndex = 0;
    float mPosition = 0.0f;
    std::vector<std::unique_ptr<TListSelectItem>> mItems;
    bool mTouchDragging = false;
    int mItemPitch;
    int mArrowBandHeight = 42;
    uint8_t mKeyLightState = 0;
    TTF_Font* mpTrueTypeFont = nullptr;
    BitmapFont* mpBitmapFont = nullptr;
    TAnimation mFling{kFlingMs, 10, 0.0f, 1.0f};
};
