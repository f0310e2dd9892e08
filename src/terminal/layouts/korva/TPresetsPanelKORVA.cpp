/*
 * Builds a pop-up of nine buttons from one table and turns a press into at most one call on the
 * game client. The constructor loads the panel pictures, cuts a picture set for each table row and
 * then runs the language handler once, which gives the captions their final form. A row of kTable,
 * an id in kIds and an entry in mpButtons share one index, so a reordering has to touch the table
 * and the ids together. A press arrives in action, which picks the client call by the id string,
 * not by the index.
 */
#include "layouts/korva/TPresetsPanelKORVA.h"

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
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/gcn/TImage.h"

#include <guichan/actionevent.hpp>
#include <guichan/exception.hpp>

namespace {

struct PresetButton {
    int32_t message;
    // The caption itself when there is no language module; otherwise passed to GetMessage along
    // with the id.
    const char* text;
    int x, y, w, h;
    bool large;   // F1, else F4
    // Caption colour: black when true, white when false.
    bool black;
};

// Rectangles in panel coordinates, in the order of kIds.
constexpr PresetButton kTable[TPresetsPanelKORVA::kButtons] = {
    {1720, "Presets", 766, 587, 123, 103, true, false},
    {1726, "Finali", 706, 355, 124, 104, false, false},
    {1727, "Red Split", 835, 355, 124, 104, false, false},
    {1728, "Black Split", 963, 355, 124, 104, false, false},
    {1729, "Hot Numbers", 1092, 355, 124, 104, false, false},
    {1731, "Red Snake", 708, 465, 124, 104, false, false},
    {1732, "Prison Bets", 835, 465, 124, 104, false, true},
    {1733, "Magic Ring", 963, 465, 124, 104, false, true},
    {1730, "Cold Numbers", 1090, 465, 124, 104, false, false},
};
// Passed to both HotNumbers and ColdNumbers, so one edit changes both presets.
constexpr int kHotColdCount = 4;

gcn::TImage* LoadUncached(const std::string& path)
{
    // The exception must not leave the constructor: the destructor would then not run, and
    // pictures already loaded would not be released.
    try {
        return gcn::TImage::load(path, true, BLEND_BLEND);
    } catch (const gcn::Exception& e) {
        Logf(LOG_ERROR, 0, "Presets panel: %s", e.getMessage().c_str());
        return nullptr;
    }
}

// Cut at the first blank: the line before it and the rest.
std::pair<std::string, std::string> SplitCaption(const std::string& text)
{
    // "RED SPLIT" gives "RED" and "SPLIT"; with two blanks, "A B C" gives "A" and "B C". Text
    // without a blank goes whole into the first part and leaves the second empty.
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return {text, std::string()};
    return {text.substr(0, blank), text.substr(blank + 1)};
}

} // namespace

// action compares against these exact strings, so an id renamed here must be renamed there too, or
// its button just closes the panel.
const std::array<const char*, TPresetsPanelKORVA::kButtons> TPresetsPanelKORVA::kIds = {
    "btnPresets",  "btnFinali",     "btnRedSplit",  "btnBlackSplit", "btnHotNumbers",
    "btnRedSnake", "btnPrisonBets", "btnMagicRing", "btnColdNumbers"};

TPresetsPanelKORVA::TPresetsPanelKORVA(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    SetVisible(false);
    setFocusable(false);
    setTabInEnabled(false);
    if (gcn::TImage* background = gcn::TImage::LoadCached("PresetsPanelN.png", true, BLEND_BLEND)) {
        SetBackgroundImage(background);
        stylecomp::ReleaseImage(background);   // the container holds its own
    }
    mResourcePath = MyUtils::GetResourcePath();
    // The same file as the background, loaded a second time as the panel's own copy to cut from;
    // the destructor releases it.
    mpImageN = LoadUncached(mResourcePath + "PresetsPanelN.png");
    mpImageH = LoadUncached(mResourcePath + "PresetsPanelH.png");
    mpImageD = LoadUncached(mResourcePath + "PresetsPanelD.png");
    mpFontLarge = stylecomp::OpenFont("AppFontBold.ttf", 20);
    mpFontSmall = stylecomp::OpenFont("AppFontBold.ttf", 16);

    for (int i = 0; i < kButtons; ++i) {
        const PresetButton& b = kTable[i];
        const auto [line1, line2] = Caption(i);
        TStyleButton2* button = AddPresetButton(
            kIds[static_cast<size_t>(i)], line1, b.x, b.y, b.w, b.h, line2,
            b.large ? mpFontLarge.get() : mpFontSmall.get(), 0, 0,
            b.black ? gcn::Color(0, 0, 0, 255) : gcn::Color(255, 255, 255, 255));
        if (button != nullptr) {
            button->mClickSound.clear();
            button->mTwoLines = true;
        }
        // Stored even when null, so that the index still matches the table; OnLanguageChanged
        // skips such entries.
        mpButtons[static_cast<size_t>(i)] = button;
    }
    if (gApplication != nullptr)
        gApplication->AddActionListener(
            "LanguageChanged", new wsfwk_sdl2::TahMember<TPresetsPanelKORVA>(this, &TPresetsPanelKORVA::OnLanguageChanged),
            wsfwk_sdl2::AHT_MAIN);
    // The loop above splits every caption at its first blank, including that of "Presets"; this
    // call sets them again with the exception for index 0.
    OnLanguageChanged();
}

TPresetsPanelKORVA::~TPresetsPanelKORVA()
{
    // A handler left registered would be called on a destroyed panel at the next language change.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(static_cast<TPresetsPanelKORVA*>(this), true);
    for (gcn::TImage* image : {mpImageN, mpImageH, mpImageD})
        if (image != nullptr)
            gcn::TImage::Release(image);
}

TStyleButton2* TPresetsPanelKORVA::AddPresetButton(const std::string& id, const std::string& caption, int x, int y,
                                                   int width, int height, const std::string& caption2, gcn::Font* font,
                                                   int captionX, int captionY, const gcn::Color& colour)
{
    ButtonImageSet images;
    // The cut uses the button's own rectangle: "Finali" at 706, 355 with 124 by 104 takes 706 to
    // 830 across and 355 to 459 down. The three pictures must therefore keep the panel's scale and
    // layout.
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

std::pair<std::string, std::string> TPresetsPanelKORVA::Caption(int index)
{
    auto* lang = dynamic_cast<ILangMessageSource*>(GetModule(&Shared::langMessages));
    const PresetButton& b = kTable[index];
    // Holds the text of the latest call alone, so a caller that wants the unsplit caption must
    // read it before asking for the next one.
    mCaption = MyUtils::ToUpper(lang != nullptr ? lang->GetMessage(b.message, b.text) : std::string(b.text));
    return SplitCaption(mCaption);
}

void TPresetsPanelKORVA::OnLanguageChanged()
{
    for (int i = 0; i < kButtons; ++i) {
        TStyleButton2* button = mpButtons[static_cast<size_t>(i)];
        if (button == nullptr)
            continue;
        auto [line1, line2] = Caption(i);
        if (i == 0) {
            // "Presets" stays on one line whatever its words.
            line1 = mCaption;
            // Caption has already put the words after the first blank here; left in place, they
            // would show twice.
            line2.clear();
        }
        button->SetCaption(line1, 0);
        button->SetCaptionLine2(line2);
    }
}

void TPresetsPanelKORVA::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    // Without a client of this type no preset is placed, yet the panel still closes. An id with no
    // branch, such as "btnPresets", ends the same way.
    if (auto* client = dynamic_cast<TRaravizeClient*>(GetModule(&Shared::gameClient))) {
        if (id == "btnFinali")
            client->Finals();
        else if (id == "btnRedSplit")
            client->RedSplits();
        else if (id == "btnBlackSplit")
            client->BlackSplits();
        else if (id == "btnHotNumbers")
            client->HotNumbers(kHotColdCount);
        else if (id == "btnRedSnake")
            client->RedSnake();
        else if (id == "btnPrisonBets")
            client->PrisonBets();
        else if (id == "btnMagicRing")
            client->MagicRing();
        else if (id == "btnColdNumbers")
            client->ColdNumbers(kHotColdCount);
    }
    Close();
}
