/*
 * Builds the nine-button pop-up from one table and turns a press into a call on the game client.
 * The constructor loads three whole-panel pictures, cuts each button's states out of them and
 * registers for language changes. `Caption` feeds both the construction loop and `UpdateCaptions`,
 * and leaves the whole upper-cased text in `mCaption` as a side result, which the first button
 * relies on. A press reaches `action`, which places the matching bets if there is a client and
 * then hides the panel. The language listener must be gone before the object is, so the destructor
 * removes it first.
 */
#include "layouts/palvin2/TPresetsPanelPALVIN2.h"

#include "db/ILangMessageSource.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/util/ImageCache.h"
#include "game/client/TRaravizeClient.h"
#include "gui/BlendModeCode.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "layouts/palvin2/Palvin2Rules.h"
#include "layouts/palvin2/TBottomPanelPALVIN2.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/gcn/TImage.h"

#include <guichan/actionevent.hpp>
#include <guichan/exception.hpp>

namespace {

// One row per button. The row's position is also the button's index in `kIds` and `mpButtons`, so
// all three must be reordered together.
struct P2PresetButton {
    int32_t message;
    const char* text;
    int x, y, w, h;   // screen pixels (the bottom panel's)
    bool black;
};

// In the order of kIds; the Presets button lies over the bottom panel's button of the same id.
constexpr P2PresetButton kP2PresetTable[TPresetsPanelPALVIN2::kButtons] = {
    {1720, "Presets", 478, 917, 105, 98, false},      {1726, "Finali", 478, 708, 100, 96, false},
    {1727, "Red Split", 579, 708, 100, 96, false},    {1728, "Black Split", 680, 708, 100, 96, false},
    {1729, "Hot Numbers", 782, 708, 100, 96, false},  {1731, "Red Snake", 479, 805, 100, 96, false},
    {1732, "Prison Bets", 579, 805, 100, 96, true},   {1733, "Magic Ring", 682, 805, 100, 96, true},
    {1730, "Cold Numbers", 782, 805, 100, 96, false},
};
// The count handed to both `HotNumbers` and `ColdNumbers`.
constexpr int kP2HotColdCount = 4;
const gcn::Color kP2PresetGrey(0xCD, 0xCD, 0xCD, 255);
const gcn::Color kP2PresetBlack(0, 0, 0, 255);

// Returns a picture the caller must release, or null after logging when the load throws, so a
// missing file does not stop the panel from being built.
gcn::TImage* P2LoadUncached(const std::string& path)
{
    try {
        return gcn::TImage::load(path, true, BLEND_BLEND);
    } catch (const gcn::Exception& e) {
        Logf(LOG_ERROR, 0, "Presets panel: %s", e.getMessage().c_str());
        return nullptr;
    }
}

} // namespace

const std::array<const char*, TPresetsPanelPALVIN2::kButtons> TPresetsPanelPALVIN2::kIds = {
    "btnPresets",  "btnFinali",     "btnRedSplit",  "btnBlackSplit", "btnHotNumbers",
    "btnRedSnake", "btnPrisonBets", "btnMagicRing", "btnColdNumbers"};

TPresetsPanelPALVIN2::TPresetsPanelPALVIN2(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    SetVisible(false);
    setFocusable(false);
    setTabInEnabled(false);
    // This reference comes from the shared cache and is given back at once, unlike the three
    // pictures below, which the panel holds until its destructor.
    if (gcn::TImage* background = gcn::TImage::LoadCached("PresetsPanelN.png", true, BLEND_BLEND)) {
        SetBackgroundImage(background);
        stylecomp::ReleaseImage(background);   // the container holds its own
    }
    mResourcePath = MyUtils::GetResourcePath();
    // These must be loaded before the button loop, because `AddSkinButton` cuts from them.
    mpImageN = P2LoadUncached(mResourcePath + "PresetsPanelN.png");
    mpImageH = P2LoadUncached(mResourcePath + "PresetsPanelH.png");
    mpImageD = P2LoadUncached(mResourcePath + "PresetsPanelD.png");

    for (int i = 0; i < kButtons; ++i) {
        const P2PresetButton& b = kP2PresetTable[i];
        const auto [line1, line2] = Caption(i);
        // The sizes of 14 for the first button and 16 for the rest are starting values;
        // `UpdateCaptions` at the end of the constructor chooses the first button's font again by
        // caption length.
        TStyleButton2* button = AddSkinButton(kIds[static_cast<size_t>(i)], line1, b.x, b.y, b.w, b.h, line2,
                                              FontOf(parent, i == 0 ? 14 : 16), 0, 0, b.black ? kP2PresetBlack : kP2PresetGrey);
        if (button != nullptr) {
            button->mClickSound.clear();
            button->mTwoLines = true;
        }
        // Stored even when null, so the indices stay in step with the table; `UpdateCaptions`
        // skips the gaps.
        mpButtons[static_cast<size_t>(i)] = button;
    }
    if (gApplication != nullptr)
        gApplication->AddActionListener(
            "LanguageChanged", new wsfwk_sdl2::TahMember<TPresetsPanelPALVIN2>(this, &TPresetsPanelPALVIN2::UpdateCaptions),
            wsfwk_sdl2::AHT_MAIN);
    // Needed even though the buttons already have captions: the loop gave "Presets" the split
    // form, and this call puts it back on one line.
    UpdateCaptions();
}

TPresetsPanelPALVIN2::~TPresetsPanelPALVIN2()
{
    // The listener holds a plain pointer to this panel, so a language change after destruction
    // would call into a dead object.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(static_cast<TPresetsPanelPALVIN2*>(this), true);
    for (gcn::TImage* image : {mpImageN, mpImageH, mpImageD})
        if (image != nullptr)
            gcn::TImage::Release(image);
}

// Takes a rectangle in the parent's pixels, moves it into the panel's own, and uses that one
// result both for cutting the pictures and for placing the button, so the two cannot drift apart.
TStyleButton2* TPresetsPanelPALVIN2::AddSkinButton(const std::string& id, const std::string& caption, int x, int y,
                                                 int width, int height, const std::string& caption2, gcn::Font* font,
                                                   int captionX, int captionY, const gcn::Color& colour)
{
    // The table is in the parent's pixels: the pictures are the panel's own.
    x -= getX();
    // With the panel at (0, 431), Finali's (478, 708) becomes (478, 277).
    y -= getY();
    ButtonImageSet images;
    images.disabled = CropTexture(mpImageD, x, y, width, height, BLEND_BLEND);
    images.pressed = CropTexture(mpImageH, x, y, width, height, BLEND_BLEND);
    images.normal = CropTexture(mpImageN, x, y, width, height, BLEND_BLEND);
    TStyleButton2* button = AddButton(id, caption, x, y, width, height, &images, caption2, colour);
    if (button == nullptr)
        return nullptr;
    button->SetCaptionOffset(captionX, captionY);
    if (font != nullptr)
        button->setFont(font);
    return button;
}

// Overwrites `mCaption` on each call, so a caller that wants the unsplit text must read it before
// asking for the next index. The index is not checked and must be from 0 to `kButtons` - 1.
std::pair<std::string, std::string> TPresetsPanelPALVIN2::Caption(int index)
{
    auto* lang = dynamic_cast<ILangMessageSource*>(GetModule(&Shared::langMessages));
    const P2PresetButton& b = kP2PresetTable[index];
    // The table's English text serves as the default for the message lookup, and as the caption
    // itself when there is no message source.
    mCaption = MyUtils::ToUpper(lang != nullptr ? lang->GetMessage(b.message, b.text) : std::string(b.text));
    return palvin2::SplitCaption(mCaption);
}

// Any size other than 14 gives the 16 point font.
gcn::Font* TPresetsPanelPALVIN2::FontOf(gcn::Container* parent, int points)
{
    auto* panel = dynamic_cast<TBottomPanelPALVIN2*>(parent);
    if (panel == nullptr)
        return nullptr;
    return panel->GetFont(points == 14 ? TBottomPanelPALVIN2::AppFont14 : TBottomPanelPALVIN2::AppFont16);
}

void TPresetsPanelPALVIN2::UpdateCaptions()
{
    for (int i = 0; i < kButtons; ++i) {
        TStyleButton2* button = mpButtons[static_cast<size_t>(i)];
        if (button == nullptr)
            continue;
        auto [line1, line2] = Caption(i);
        // `Caption(i)` has just filled `mCaption` with this button's text. Its length is counted
        // in bytes, so a letter stored as two bytes counts twice towards the limit.
        if (i == 0) {
            // "Presets" stays on one line whatever its words; a long translation takes the smaller font.
            line1 = mCaption;
            // The split may have put words here, and they would otherwise show a second time under
            // the full caption.
            line2.clear();
            if (gcn::Font* font = FontOf(dynamic_cast<gcn::Container*>(getParent()), mCaption.size() > palvin2::kPresetsLongCaption ? 14 : 16))
                button->setFont(font);
        }
        button->SetCaption(line1, 0);
        button->SetCaptionLine2(line2);
    }
}

// "btnPresets" and unknown ids match no branch and so just close the panel. Without a game client
// no bets are placed, but the panel still closes.
void TPresetsPanelPALVIN2::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    if (auto* client = dynamic_cast<TRaravizeClient*>(GetModule(&Shared::gameClient))) {
        if (id == "btnFinali")
            client->Finals();
        else if (id == "btnRedSplit")
            client->RedSplits();
        else if (id == "btnBlackSplit")
            client->BlackSplits();
        else if (id == "btnHotNumbers")
            client->HotNumbers(kP2HotColdCount);
        else if (id == "btnRedSnake")
            client->RedSnake();
        else if (id == "btnPrisonBets")
            client->PrisonBets();
        else if (id == "btnMagicRing")
            client->MagicRing();
        else if (id == "btnColdNumbers")
            client->ColdNumbers(kP2HotColdCount);
    }
    Close();
}
