/*
 * Runs the on-screen keyboard strip, from reading its layout to turning touches into key events.
 * Load reads and fits the layout, opens the fonts and calls Build, which creates the keys, places
 * the strip below the screen and registers the listeners. The mouse handlers then find the key
 * under the pointer with KeyAt and pass it to HandleKey, which latches modifiers, sends key codes
 * or carries out the control keys. The touch in progress lives in mpPressedKey, mPointerDown and
 * mPressedIsModifier, the latched modifiers in mModifierState. Keys use the shared fonts, so they
 * must be deleted before the fonts are closed.
 */
#include "menu/keyboard/TKeyboard.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "menu/keyboard/KeyboardTables.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <guichan/mouseevent.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kLayoutFile = "KeyboardLayout.xml";
// The LayoutVariant for which Build makes the strip one button height taller below the rows.
constexpr int kQuendoLayout = 8;

// Takes the pointer by reference and nulls it, so closing twice, or closing a font that never
// opened, does nothing.
void CloseKeyboardFont(TTF_Font*& font)
{
    if (font != nullptr)
        TTF_CloseFont(font);
    font = nullptr;
}

} // namespace

// The y passed in doubles as the screen height to fall back on when the application gives none.
TKeyboard::TKeyboard(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr), mScreenHeight(y)
{
    setFocusable(false);
    // Nothing to show until a layout is loaded, and never after a failed load.
    setVisible(false);
}

// The application's listeners go first, so that no action can reach a half-destroyed keyboard;
// then the keys, and only then their fonts.
TKeyboard::~TKeyboard()
{
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    removeMouseListener(this);
    ClearKeys();
    CloseKeyboardFont(mResources.largeFont);
    CloseKeyboardFont(mResources.smallFont);
}

// Deletes row keys and control keys and forgets the pressed key, which would otherwise dangle.
// With the row heights at 0 no row can match in KeyAt, so a touch finds nothing until Build has
// run again.
void TKeyboard::ClearKeys()
{
    for (TKeyboardButton* key : mKeys)
        delete key;
    mKeys.clear();
    // Goes through the addresses of the members, so that the members themselves become null and
    // not just copies.
    for (TKeyboardButton** key : {&mpMoveKey, &mpCloseKey, &mpConsoleKey}) {
        delete *key;
        *key = nullptr;
    }
    mpPressedKey = nullptr;
    std::fill(std::begin(mRowY), std::end(mRowY), 0);
    std::fill(std::begin(mRowHeight), std::end(mRowHeight), 0);
    std::fill(std::begin(mRowKeyCount), std::end(mRowKeyCount), 0);
}

int TKeyboard::ScreenHeight() const
{
    wsfwk_sdl2::TAppParam* param = gApplication != nullptr ? gApplication->GetParam("ScreenH", 15) : nullptr;
    return param != nullptr ? static_cast<int>(param->AsInt(mScreenHeight)) : mScreenHeight;
}

// Falls back on the strip's own width when the application or its parameter is absent.
int TKeyboard::ScreenWidth() const
{
    wsfwk_sdl2::TAppParam* param = gApplication != nullptr ? gApplication->GetParam("ScreenW", 15) : nullptr;
    return param != nullptr ? static_cast<int>(param->AsInt(getWidth())) : getWidth();
}

// Returns true on failure and false on success. The layout is read and checked before anything old
// is torn down, so a bad file leaves the keys of an earlier load in place; a font failure comes
// later and leaves no keys.
bool TKeyboard::Load()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr) {
        std::printf("WARNING: Keyboard could not get renderer!\n");
        return true;
    }
    // The images are fetched once and kept across reloads; if the key face was not found, the next
    // Load tries again.
    if (mResources.keyFace == nullptr) {
        mResources.keyFace = MyUtils::GetTexture(renderer, "KeyboardKey.png");
        mResources.pressedFace = MyUtils::GetTexture(renderer, "KeyboardKeyPressed.png");
        mResources.arrow = MyUtils::GetTexture(renderer, "KeyboardDownArrow.png");
        mResources.penguin = MyUtils::GetTexture(renderer, "LinuxPenguin.png");
        int w = 0;
        int h = 0;
        // Without a key face the source rectangle stays 0 by 0.
        if (mResources.keyFace != nullptr)
            SDL_QueryTexture(mResources.keyFace, nullptr, nullptr, &w, &h);
        mResources.keySource = SDL_Rect{0, 0, w, h};
    }

    const std::string path = MyUtils::GetResourcePath() + kLayoutFile;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Logf(LOG_WARN, 0, "On-screen keyboard: cannot read %s; the keyboard stays off", path.c_str());
        return true;
    }
    std::stringstream content;
    content << file.rdbuf();
    keyboard::LayoutDef layout;
    const std::string problem = keyboard::ParseLayout(content.str(), layout);
    // An empty file ends up here too: it parses without error but has no root element.
    if (problem == keyboard::kNoRootElement) {
        std::printf("WARNING: Could not find keyboard layout XML!\n");
        return true;
    }
    if (!problem.empty()) {
        Logf(LOG_WARN, 0, "On-screen keyboard: %s: %s; the keyboard stays off", path.c_str(), problem.c_str());
        return true;
    }
    // A layout drawn for a wider screen than this one is shrunk to it (its right end would be off
    // the screen, under the control keys).
    const int screenW = ScreenWidth();
    // Measured before the fit replaces layout, so the log line can give both widths.
    const int naturalEnd = keyboard::WidestRowEnd(layout);
    layout = keyboard::FitToScreenWidth(layout, screenW);
    if (const int fittedEnd = keyboard::WidestRowEnd(layout); fittedEnd != naturalEnd)
        Logf(LOG_INFO, 0, "On-screen keyboard: its rows of %d pixels shrunk to %d for a screen %d wide", naturalEnd,
             fittedEnd, screenW);

    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Logf(LOG_WARN, 0, "On-screen keyboard: TTF_Init: %s; the keyboard stays off", TTF_GetError());
        return true;
    }
    // The keys of an earlier load use the fonts: they go first.
    ClearKeys();
    // Stays false until Build has finished, so a font failure below leaves the keyboard marked as
    // not loaded.
    mLoaded = false;
    CloseKeyboardFont(mResources.largeFont);
    CloseKeyboardFont(mResources.smallFont);
    // The sizes are the fitted ones, which is why the fonts open only after FitToScreenWidth.
    mResources.largeFont = TTF_OpenFont((MyUtils::GetResourcePath() + "AppFontBold.ttf").c_str(), layout.fontLarge);
    mResources.smallFont = TTF_OpenFont((MyUtils::GetResourcePath() + "AppFont.ttf").c_str(), layout.fontSmall);
    // Both fonts are needed; if one fails, the other is closed again so that none is left half set
    // up.
    if (mResources.largeFont == nullptr || mResources.smallFont == nullptr) {
        Logf(LOG_WARN, 0, "On-screen keyboard: cannot open its fonts (%s); the keyboard stays off", TTF_GetError());
        CloseKeyboardFont(mResources.largeFont);
        CloseKeyboardFont(mResources.smallFont);
        return true;
    }
    Build(layout);
    return false;
}

// Expects open fonts and a cleared key list, since it appends to mKeys and counts mRowKeyCount up
// without resetting them. Load sees to both.
void TKeyboard::Build(const keyboard::LayoutDef& layout)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    mVerticalSpacing = layout.verticalSpacing;
    mHorizontalSpacing = layout.horizontalSpacing;
    mMargin = layout.margin;

    // Rows start one margin down and keys two margins in, the same walk as WidestRowEnd. With
    // margin 10, row height 50 and spacing 5, rows start at 10, 65 and 120, and y ends at 175.
    int y = mMargin;
    int widest = 0;
    for (size_t i = 0; i < layout.rows.size(); ++i) {
        const keyboard::RowDef& row = layout.rows[i];
        int x = 2 * mMargin;
        for (const keyboard::KeyDef& def : row.keys) {
            auto* key = new TKeyboardButton(this, renderer, mResources, def.symbol, x, y, def.width, row.height,
                                            def.disabled, "KeyboardBtn" + def.name);
            // A name the table does not know gets code 0, and HandleKey sends no key event for it.
            key->SetCode(keyboard::KeyCodeFromName(def.name));
            if (def.hasShiftSymbol) {
                key->SetShiftSymbol(def.shiftSymbol);
                key->SetShiftCode(keyboard::ShiftCodeFromName(def.name));
            }
            if (def.hasAltSymbol) {
                key->SetAltSymbol(def.altSymbol);
                key->SetAltCode(0);
            }
            key->SetAlign(def.align);
            if (def.smallFont)
                key->SetFont(mResources.smallFont);
            if (def.hasColour)
                key->SetTextColour(SDL_Color{def.colour[0], def.colour[1], def.colour[2], 255});
            key->SetVisible(true);
            // The keys hold a pointer to the keyboard's own state, so a latched modifier is
            // visible to them without a call to each key.
            key->SetModifierSource(&mModifierState);
            key->SetLetter(def.letter);
            struct IconOf {
                const char* name;
                SDL_Texture* icon;
                float scale;
                float angle;
            };
            // One arrow image serves all four directions through the angle. A key whose name is
            // not listed gets no icon.
            const IconOf icons[] = {
                {"DownArrow", mResources.arrow, 0.2f, 0.0f},     {"UpArrow", mResources.arrow, 0.2f, 180.0f},
                {"LeftArrow", mResources.arrow, 0.2f, 90.0f},    {"RightArrow", mResources.arrow, 0.2f, -90.0f},
                {"Windows", mResources.penguin, 0.8f, 0.0f},
            };
            for (const IconOf& icon : icons)
                if (def.name == icon.name)
                    key->SetIcon(icon.icon, icon.icon, icon.scale, icon.angle);
            // KeyAt relies on this order: keys lie row by row, and the row counts tell where each
            // row starts.
            mKeys.push_back(key);
            ++mRowKeyCount[i];
            x += def.width + mHorizontalSpacing;
        }
        mRowY[i] = y;
        mRowHeight[i] = row.height;
        y += row.height + mVerticalSpacing;
        widest = std::max(widest, x);
    }

    // The strip: hidden below the screen, as wide as the screen.
    const int screenH = ScreenHeight();
    setVisible(false);
    setBackgroundColor(gcn::Color(55, 55, 55, 255));
    setOpaque(true);
    setX(0);
    setY(screenH);
    // Takes back the spacing added after the last row. In the example above, three rows give 10 +
    // 175 - 5 = 180; the other branch adds buttonHeight to that.
    const int height = LayoutVariant == kQuendoLayout
                           ? y + layout.buttonHeight + mMargin - mVerticalSpacing
                           : mMargin + y - mVerticalSpacing;
    setHeight(height);
    mRowsBottom = y - mVerticalSpacing;
    // Has to come before the width is read below, because the control keys are placed from the
    // right edge.
    if (gApplication != nullptr) {
        if (wsfwk_sdl2::TAppParam* width = gApplication->GetParam("ScreenW", 15))
            setWidth(static_cast<int>(width->AsInt(getWidth())));
    }

    // The control keys at the right end: move (top), close (bottom), console between the rows' end
    // and the close key.
    const int w = getWidth();
    // The same factor and rounding as controlWidth in FitToScreenWidth; change both together, or
    // the room reserved there no longer matches. A buttonWidth of 60 gives 84.
    const int b = static_cast<int>(std::lround(1.4f * static_cast<float>(layout.buttonWidth)));
    const int c = static_cast<int>(std::lround(1.4f * static_cast<float>(layout.buttonHeight)));
    mpMoveKey = new TKeyboardButton(this, renderer, mResources, "DARROWD", w - b - mMargin, mMargin, b, c, false,
                                    "KeyboardMoveBtn");
    mpMoveKey->SetCode(kMoveCode);
    mpMoveKey->SetVisible(true);
    mpMoveKey->SetIcon(MyUtils::GetTexture(renderer, "DoubleArrowDown.png"), nullptr, 0.75f, 0.0f);
    mpMoveKey->SetIconFlip(SDL_FLIP_VERTICAL);
    mpMoveKey->SetKeyScale(0.6f);
    // Placed so that its lower edge lines up with the bottom of the last row.
    mpCloseKey = new TKeyboardButton(this, renderer, mResources, "EXIT", w - b - mMargin, mRowsBottom - c, b, c, false,
                                     "KeyboardCloseBtn");
    mpCloseKey->SetCode(kCloseCode);
    mpCloseKey->SetVisible(true);
    mpCloseKey->SetIcon(MyUtils::GetTexture(renderer, "CrossExitIcon.png"), nullptr, 0.75f, 0.0f);
    mpCloseKey->SetKeyScale(0.6f);
    const int closeX = mpCloseKey->GetRelativeX();
    // The console key fills the gap up to 200 pixels and is centred in it. With rows ending at 700
    // and the close key at 1000 it is 200 wide at 750; with a gap of 120 it is 120 wide at 700.
    const int consoleW = std::min(200, closeX - widest);
    const int consoleX = static_cast<int>(static_cast<float>(widest) + static_cast<float>(closeX - widest) / 2.0f -
                                          static_cast<float>(consoleW) / 2.0f);
    mpConsoleKey = new TKeyboardButton(this, renderer, mResources, "Console", consoleX,
                                       mRowsBottom - layout.buttonHeight, consoleW, layout.buttonHeight, false,
                                       "KeyboardConsoleBtn");
    mpConsoleKey->SetCode(kConsoleCode);
    mpConsoleKey->SetVisible(true);
    mpConsoleKey->SetFont(mResources.smallFont);

    mSliding = false;
    mSlideStart = 0;
    // The slide runs from just below the screen to resting on its lower edge, so position and
    // height must be set by now. For a screen 768 high and a strip of 180 that is 768 to 588.
    mSlideFrom = getY();
    mSlideTo = getY() - getHeight();
    mpPressedKey = nullptr;
    mPressedIsModifier = false;
    mPointerDown = false;
    mDockedAtBottom = true;
    mDockSwapRunning = false;
    mSavedModifierState = 0;
    mModifierState = 0;
    // Removing first keeps a reload from registering the listener twice, which would deliver each
    // touch twice.
    removeMouseListener(this);
    addMouseListener(this);
    // Registered once per object, however often the layout is loaded; the destructor takes it
    // away.
    if (gApplication != nullptr && !mHandlerRegistered) {
        gApplication->AddActionListener(
            "ToggleKeyboard", new wsfwk_sdl2::TahMemberLarge<TKeyboard>(this, &TKeyboard::OnToggleKeyboard, nullptr),
            wsfwk_sdl2::AHT_MAIN);
        mHandlerRegistered = true;
    }
    mLoaded = true;
}

// ---- touches ------------------------------------------------------------------------------------

void TKeyboard::mousePressed(gcn::MouseEvent& event)
{
    event.consume();
    // A second press while one is held is ignored, so only one key is tracked at a time.
    if (event.getButton() != gcn::MouseEvent::LEFT || mPointerDown)
        return;
    TKeyboardButton* key = KeyAt(event.getX(), event.getY());
    if (key != nullptr)
        HandleKey(key, true);
    mpPressedKey = key;
    // Set even when no key was hit, so a touch that starts in a gap can still slide onto a key.
    mPointerDown = true;
}

void TKeyboard::mouseDragged(gcn::MouseEvent& event)
{
    event.consume();
    if (event.getButton() != gcn::MouseEvent::LEFT || !mPointerDown)
        return;
    TKeyboardButton* key = KeyAt(event.getX(), event.getY());
    // Moving within the same key, or within empty space, changes nothing; without this test each
    // movement would send another release and press.
    if (key == mpPressedKey)
        return;
    // The old key is released before the new one is pressed, because HandleKey overwrites
    // mPressedIsModifier.
    ReleasePressedKey();
    if (key != nullptr)
        HandleKey(key, true);
    mpPressedKey = key;
}

void TKeyboard::mouseReleased(gcn::MouseEvent& event)
{
    event.consume();
    if (event.getButton() != gcn::MouseEvent::LEFT)
        return;
    ReleasePressedKey();
    mpPressedKey = nullptr;
    mPointerDown = false;
}

// Key events that reach the strip end here; its own output leaves through HandleKey.
void TKeyboard::keyPressed(gcn::KeyEvent& event) { event.consume(); }

void TKeyboard::keyReleased(gcn::KeyEvent& event) { event.consume(); }

// Ends the hold on the current key but leaves mpPressedKey set; the callers replace or clear it.
void TKeyboard::ReleasePressedKey()
{
    if (mpPressedKey == nullptr)
        return;
    // A modifier keeps the look HandleKey gave it, since it stays latched after the finger lifts.
    if (!mPressedIsModifier)
        mpPressedKey->SetPressed(false);
    // Control keys have codes below 1 and act on the press alone, so they get no release call.
    if (mpPressedKey->GetCode() >= 1)
        HandleKey(mpPressedKey, false);
}

// Takes coordinates relative to the strip and returns null for gaps and disabled row keys. Row
// keys are tried before the control keys.
TKeyboardButton* TKeyboard::KeyAt(int x, int y) const
{
    // Index in mKeys of the current row's first key: after rows of 12 and 11 keys, the third row
    // starts at 23.
    size_t first = 0;
    for (int row = 0; row < kMaxRows; ++row) {
        if (mRowY[row] <= y && y < mRowY[row] + mRowHeight[row]) {
            for (size_t i = first; i < first + static_cast<size_t>(mRowKeyCount[row]) && i < mKeys.size(); ++i) {
                TKeyboardButton* key = mKeys[i];
                const int left = key->GetRelativeX();
                if (key->IsEnabled() && left <= x && x < left + key->GetWidth())
                    return key;
            }
            // Rows do not share a height band, so the search stops here, but the control keys
            // still get their turn: they stand beside the rows.
            break;
        }
        first += static_cast<size_t>(mRowKeyCount[row]);
    }
    const int screenY = getY() + y;
    for (TKeyboardButton* control : {mpMoveKey, mpCloseKey, mpConsoleKey}) {
        if (control == nullptr || !control->IsShown())
            continue;
        const int left = control->GetRelativeX();
        const int top = getY() + control->GetRelativeY();
        if (left <= x && x < left + control->GetWidth() && top <= screenY && screenY < top + control->GetHeight())
            return control;
    }
    return nullptr;
}

// Handles one press or release. Modifiers only change the latch, codes from 1 up are sent, and the
// rest are control keys.
void TKeyboard::HandleKey(TKeyboardButton* key, bool down)
{
    const int32_t code = key->GetCode();
    const uint16_t mask = keyboard::ModifierMaskOf(code);
    mPressedIsModifier = mask != 0;
    if (mPressedIsModifier) {
        if (down) {
            // Each press flips the bit: the first touch of Shift latches it, the second lets it
            // go. Ordinary keys do not clear it, so it holds for any number of them.
            mModifierState ^= mask;
            key->SetPressed((mModifierState & mask) != 0);
        }
        return;
    }
    key->SetPressed(down);
    if (code >= 1) {
        const int shiftBits = mModifierState & (KMOD_LSHIFT | KMOD_RSHIFT);
        // A key with its own shift code drops the Shift flag, because the code sent is already the
        // shifted one. The other modifiers always go along.
        const int flags = (key->GetShiftCode() == 0 ? shiftBits : 0) |
                          (mModifierState & (KMOD_GUI | KMOD_CTRL | KMOD_ALT | KMOD_MODE | KMOD_CAPS));
        int32_t sent = code;
        const bool caps = (mModifierState & KMOD_CAPS) != 0;
        // Caps Lock and Shift cancel each other out: either alone turns 'a' (97) into 'A' (65),
        // both together leave 97. This needs a lower-case letter code, so the layout may mark only
        // such keys as letters.
        if (key->IsLetter() && caps != (shiftBits != 0))
            sent = code - 32;
        // Replaces the plain code: with Shift latched, Comma sends 60 instead of 44.
        if (shiftBits != 0 && key->GetShiftCode() != 0)
            sent = key->GetShiftCode();
        if (gApplication != nullptr) {
            // The code itself travels in the pointer argument, so a listener must cast it back to
            // an integer and never dereference it.
            gApplication->PostAction(down ? "screenKeyboardKeyPressed" : "screenKeyboardKeyReleased",
                                     reinterpret_cast<void*>(static_cast<intptr_t>(sent)), wsfwk_sdl2::AHT_ANY);
            gApplication->PushKeyEvent(down, sent, static_cast<uint16_t>(flags),
                                       wsfwk_sdl2::TApplication::KEY_FROM_ON_SCREEN_KEYBOARD);
        }
        return;
    }
    if (!down)
        return;
    switch (code) {
    case kMoveCode:
        SwitchDock();
        break;
    case kCloseCode:
        Toggle();
        break;
    case kConsoleCode:
        if (gApplication != nullptr) {
            // The cast gives null when the module is absent or of another type, and the key then
            // does nothing.
            if (auto* console = dynamic_cast<TGuiComponent*>(gApplication->FindModule("GUIConsole1"))) {
                if (console->IsShown())
                    console->Hide();
                else
                    console->Show();
            }
        }
        break;
    default:
        break;
    }
}

// Finds a key by the name Build gave it, such as "KeyboardBtnTab" or "KeyboardMoveBtn". If the
// layout repeats a name, the first key wins; an unknown name gives null.
TKeyboardButton* TKeyboard::FindKey(const std::string& id) const
{
    for (TKeyboardButton* key : mKeys)
        if (key->GetName() == id)
            return key;
    for (TKeyboardButton* control : {mpMoveKey, mpCloseKey, mpConsoleKey})
        if (control != nullptr && control->GetName() == id)
            return control;
    return nullptr;
}
