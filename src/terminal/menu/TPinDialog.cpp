#include "menu/TPinDialog.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "game/keys/IAdminKeyCommands.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"
#include "menu/MenuBoxOrigin.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

namespace {

// "FONT_SZ_GLOBAL": read from every domain, written to the group's.
constexpr int kGlobalFontMask = 15 | (4 << 4);

int GlobalFontSize()
{
    wsfwk_sdl2::TAppParam* size =
        gApplication != nullptr
            ? gApplication->GetOrSet("FONT_SZ_GLOBAL", "15", "Global FontSize", "Font size [5..100]", kGlobalFontMask,
                                     true)
            : nullptr;
    return size != nullptr ? static_cast<int>(size->AsInt(15)) : 15;
}

std::string MenuMessage(int id, const char* english)
{
    TLangMessages* lang = stylecomp::FindLangMessages();
    return lang != nullptr ? lang->GetMessage(id, english, TPanelBase::GetMenuLanguage()) : english;
}

// Overwrites the text before it is released, so the secret does not linger in freed memory.
void Wipe(std::string& text)
{
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

} // namespace

TPinDialog::TPinDialog(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    // The keypad box's corner by layout; the dialog covers the screen, so a screen too low for the
    // full box gets the short one. Where the menu is a window in the middle of the screen, the
    // keypad stands in the middle too, as the menu's box does after it.
    const MenuBox place = MenuBoxFor(LayoutVariant, 0, height);
    const MenuRows row(place.height);
    const int x0 = MenuIsWindowed(LayoutVariant) ? std::max(0, (width - MenuRows::kWidth) / 2) : place.x;
    const int y0 = place.y;
    mpBox = std::make_unique<TStyleContainer>(this, x0, y0, MenuRows::kWidth, place.height, nullptr);
    mpBox->SetBackgroundImage(static_cast<gcn::Image*>(Common().payPanelImage));
    const gcn::Color white(255, 255, 255);
    mpTitle = AddLabel("Please Enter PIN", x0 + 10, y0 + row(25), 460, 23, white);
    mpTitle->setAlignment(gcn::Graphics::CENTER);
    mpEntryFont = stylecomp::OpenFont("AppFont.ttf", GlobalFontSize() + 10);
    mpEntry = AddLabel(this, "", x0 + 44, y0 + row(160), 400, 40, white, mpEntryFont.get());
    mpEntry->setAlignment(gcn::Graphics::CENTER);
    mpEntry->SetLayoutModes(0, 7);
    mpKeyFont = stylecomp::OpenFont("AppFont.ttf", GlobalFontSize() + 10);
    if (mpKeyFont)
        mpKeyFont->SetBold();
    const std::string cancel = MenuMessage(612, "Cancel");
    const std::string ok = MenuMessage(609, "OK");

    const struct {
        const char* id;
        std::string caption;
        const char* line2;
        int x, y;
    } keys[] = {
        {"btn1", "1", "[ 1 ]", 16, 328},     {"btn2", "2", "[ 2 ]", 170, 328},  {"btn3", "3", "[ 3 ]", 324, 328},
        {"btn4", "4", "[ 4 ]", 16, 396},     {"btn5", "5", "[ 5 ]", 170, 396},  {"btn6", "6", "[ 6 ]", 324, 396},
        {"btn7", "7", "[ 7 ]", 16, 464},     {"btn8", "8", "[ 8 ]", 170, 464},  {"btn9", "9", "[ 9 ]", 324, 464},
        {"btn0", "0", "[ 0 ]", 170, 532},    {"btnPay", "<-", "[ PAY ]", 324, 532},
        {"btnClear", cancel, "[ CLR ]", 16, 690},   {"btnRepeat", ok, "[ RPT ]", 324, 690},
    };
    for (const auto& key : keys) {
        TStyleButton2* button = AddButton(key.id, key.caption, x0 + key.x, y0 + row(key.y), 140, 54,
                                          &GetBigButtonImages(), key.line2, white);
        // The keys' captions in a bold font of the entry's size: the default one draws "<-" in
        // strokes a pixel thin, too faint on the key's blue to be read.
        if (mpKeyFont)
            button->setFont(mpKeyFont.get());
        if (std::string(key.id) == "btnClear")
            button->mClickSound = "menu_back.wav";
        else if (std::string(key.id) == "btnRepeat")
            button->mClickSound = "menu_validate.wav";
        mButtons[key.id] = button;
    }
}

TPinDialog::~TPinDialog() { Forget(); }

TStyleButton2* TPinDialog::GetKey(const std::string& id) const
{
    auto key = mButtons.find(id);
    return key != mButtons.end() ? key->second : nullptr;
}

void TPinDialog::Forget()
{
    Wipe(mExpectedPin);
    Wipe(mRights);
    Wipe(mEnteredPin);
    mOrigin.clear();
}

void TPinDialog::Open(const std::string& pin, const std::string& rights, const std::string& origin)
{
    Wipe(mExpectedPin);
    mExpectedPin = pin;
    mRights = rights;
    mOrigin = origin;
    Show();
}

void TPinDialog::logic()
{
    if (stylecomp::IsVisibleInAll(this))
        TPanelBase::logic();
}

bool TPinDialog::SamePin(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

void TPinDialog::OnShowBegin()
{
    if (gApplication != nullptr)
        gApplication->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
    mFailedAttempts = 0;
    mpEntry->SetText("", 0);
}

void TPinDialog::OnHideBegin() { Forget(); }

std::string TPinDialog::GetEntryText() const { return mpEntry->getCaption(); }

void TPinDialog::RefreshEntry() { mpEntry->SetText(std::string(mEnteredPin.size(), '*'), 0); }

void TPinDialog::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    if (id.size() == 4 && id.compare(0, 3, "btn") == 0 && id[3] >= '0' && id[3] <= '9') {
        auto button = mButtons.find(id);
        if (button != mButtons.end() && !button->second->isVisible())
            return;
        mEnteredPin.push_back(id[3]);
    } else if (id == "btnRepeat" || id == "btnSpin") {
        if (mEnteredPin.empty()) {
            mpEntry->SetText("", 0);
            return;
        }
        // An empty expected PIN (a dialog not opened by a command) never matches.
        if (!mExpectedPin.empty() && SamePin(mEnteredPin, mExpectedPin)) {
            // The access first, then the dialog closes (its fade-out forgets the PIN and rights).
            Logf(kGrantLogLevel, 0, "PIN dialog: operator menu access granted, requested by %s, rights %s",
                 mOrigin.c_str(), mRights.c_str());
            IAdminKeyCommands* keys = IAdminKeyCommands::Find(gApplication);
            if (keys != nullptr)
                keys->GrantSingleAccess(mRights);
            else
                Logf(LOG_WARN, 0, "PIN dialog: no attendant key system to open the menu");
            Hide();
            Forget();
            return;
        }
        ++mFailedAttempts;
        Logf(LOG_WARN, 0, "PIN dialog: wrong PIN (attempt %d of %d)", mFailedAttempts, kMaxAttempts);
        if (mFailedAttempts < kMaxAttempts) {
            Wipe(mEnteredPin);
            mpEntry->SetText("Invalid PIN, Please try again.", 0);
            return;
        }
        Hide();
        Forget();
    } else if (id == "btnPay") {
        if (!mEnteredPin.empty())
            mEnteredPin.pop_back();
    } else if (id == "btnClear" || id == "btnAutoSpin") {
        Hide();
        Forget();
    }
    RefreshEntry();
}
