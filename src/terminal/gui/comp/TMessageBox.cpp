/*
 * Shows a few lines of text in a box that closes by itself or by touch. ShowMessage fills the
 * lines, as list box cells or as glyph labels depending on the constructor used, and ends in
 * ShowFor, which starts the list box's display, switches the confirm line and raises the box.
 * Mouse events end at the box, and a release may close it. TPopupMessageBox first works out a
 * position from the last touch and then takes the same path.
 */
#include "gui/comp/TMessageBox.h"

#include "fwk/app/TApplication.h"
#include "gui/IHumanInputDevices.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/mouseevent.hpp>

TMessageBox::TMessageBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows,
                         gcn::Image* background, gcn::Font* font, int topOffset, int margin)
    : TStyleListBox(parent, x, y, width, height, columns, rows, topOffset, margin)
{
    SetBackgroundImage(background);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            if (TLBCell* cell = GetCell(c, r))
                cell->setAlignment(gcn::Graphics::CENTER);
            if (font != nullptr)
                SetCellFont(c, r, font);
        }
    }
    setFocusable(false);
    setTabInEnabled(false);
    setVisible(false);
    // The box listens to itself; without this mousePressed and mouseReleased would not be called.
    addMouseListener(this);
    MakeConfirmLabel();
}

TMessageBox::TMessageBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows, int areaX,
                         int areaY, int areaWidth, int areaHeight, gcn::Image* background, const std::string& fontName,
                         int topOffset, int margin)
    : TMessageBox(parent, x, y, width, height, columns, rows, background, nullptr, topOffset, margin)
{
    // The first constructor has run in full by now, so the glyph variant has its confirm label
    // too. Its null font left the cells' fonts alone; the lines go to the labels made below.
    mGlyphVariant = true;
    // Whole pixels only: an area 100 high with 3 rows gives lines of 33 at offsets 0, 33 and 66,
    // and one pixel is left over. The test keeps zero rows from dividing by zero.
    const int lineHeight = rows > 0 ? areaHeight / rows : 0;
    const int lineWidth = columns > 0 ? areaWidth / columns : 0;
    for (int i = 0; i < rows; ++i) {
        auto label = std::make_unique<TStyleGlyphLabel>(this, GetGuiRenderer(), areaX, areaY + i * lineHeight, lineWidth,
                                                        lineHeight, "", fontName,
                                                        "TMessageBox::label[" + std::to_string(i) + "]");
        label->TGlyphLabel::SetAlignment(4);
        label->SetFitToSize(true);
        label->setMouseHitMode(gcn::HIT_NOTHING);
        label->setFocusable(false);
        mGlyphLabels.push_back(std::move(label));
    }
}

TMessageBox::~TMessageBox()
{
    removeMouseListener(this);
    // The labels were made with this box as their parent, so they go while it is still whole. The
    // confirm label is taken out of the container before its unique_ptr frees it.
    mGlyphLabels.clear();
    if (mpConfirmLabel)
        remove(mpConfirmLabel.get());
}

void TMessageBox::MakeConfirmLabel()
{
    mpConfirmLabel = std::make_unique<TStyleLabel>("", gcn::Color(0xffffff));
    mpConfirmLabel->setSize(getWidth(), 13);
    mpConfirmLabel->setAlignment(gcn::Graphics::CENTER);
    mpConfirmLabel->SetLayoutModes(5, 5);
    mpConfirmLabel->SetShadow(true, 2, gcn::Color(0, 0, 0));
    // In a box 100 high the label covers 80 to 93, which leaves 7 pixels below it. It stays hidden
    // until ShowFor decides.
    add(mpConfirmLabel.get(), 0, getHeight() - 20);
    mpConfirmLabel->setVisible(false);
}

void TMessageBox::SetConfirmText(const std::string& text) { mpConfirmLabel->SetText(text, 0); }

void TMessageBox::SetLine(int column, int row, const std::string& text, int textId)
{
    // Glyph lines have no columns: the column is ignored, and a row without a label is skipped.
    if (mGlyphVariant) {
        if (row >= 0 && row < static_cast<int>(mGlyphLabels.size()))
            mGlyphLabels[static_cast<size_t>(row)]->SetText(text, textId);
        return;
    }
    SetCellText(column, row, text, textId);
}

void TMessageBox::ShowMessage(const std::string& line1, const std::string& line2, const std::string& line3, int ms,
                              int id1, int id2, int id3)
{
    const std::string* texts[3] = {&line1, &line2, &line3};
    const int ids[3] = {id1, id2, id3};
    for (int i = 0; i < 3; ++i) {
        if (mGlyphVariant)
            SetLine(0, i, *texts[i], ids[i]);
        else
            SetCellText(0, i + 1, *texts[i], ids[i]);
    }
    ShowFor(ms);
}

bool TMessageBox::ShowsOnly(const std::string& line) const
{
    if (!isVisible() || line.empty())
        return false;
    bool shown = false;
    // Walks column 0 until GetCell gives null, passing over blank rows. With "Wait" in row 2 alone
    // the answer for "Wait" is true; a second, different text makes it false, and a box with no
    // text at all is false too.
    for (int row = 0; GetCell(0, row) != nullptr; ++row) {
        const std::string text = GetCellText(0, row);
        if (text.empty())
            continue;
        if (text != line)
            return false;
        shown = true;
    }
    return shown;
}

void TMessageBox::ShowFor(int ms)
{
    TStyleListBox::ShowFor(ms);
    // Set both ways, because a timed message may follow one that waited for a touch and must not
    // keep its footer.
    mpConfirmLabel->setVisible(ms < 1);
    requestMoveToTop();
}

void TMessageBox::mousePressed(gcn::MouseEvent& event) { event.consume(); }

void TMessageBox::mouseReleased(gcn::MouseEvent& event)
{
    // Only a box without a hide time closes by touch; the release is consumed in either case, so
    // it does not act on what lies beneath.
    if (isVisible() && mHideTime == 0)
        FadeOut();
    event.consume();
}

void TMessageBox::draw(gcn::Graphics* graphics)
{
    if (!mGlyphVariant) {
        TStyleListBox::draw(graphics);
        return;
    }
    if (!isVisible())
        return;
    auto* textured = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    if (textured != nullptr)
        textured->setAlpha(mAlpha);
    // The labels carry an opacity of their own, so the fade is handed to each of them as well as
    // to the graphics. The graphics is made opaque again below, or later drawing would inherit the
    // fade.
    for (auto& label : mGlyphLabels)
        label->TGlyphLabel::SetAlpha(mAlpha);
    TStyleContainer::draw(graphics);
    if (textured != nullptr)
        textured->setAlpha(255);
}

TPopupMessageBox::TPopupMessageBox(gcn::Container* parent, int x, int y, int width, int height, int columns, int rows,
                                   gcn::Image* background, gcn::Font* font, int topOffset, int margin)
    : TMessageBox(parent, x, y, width, height, columns, rows, background, font, topOffset, margin), mHomeX(x), mHomeY(y),
      mWidth(width), mHeight(height)
{
    mpInput = FindHumanInputDevices();
}

void TPopupMessageBox::ShowPopup(const std::string& line1, const std::string& line2, const std::string& line3, int ms,
                                 int id1, int id2, int id3)
{
    // The device may not have been found when the box was built, so it is looked up again here.
    // Without it both coordinates are -1, which ShowPopupAt takes as no touch and answers with the
    // home position.
    if (mpInput == nullptr)
        mpInput = FindHumanInputDevices();
    const int x = mpInput != nullptr ? mpInput->GetLastTouchX() : -1;
    const int y = mpInput != nullptr ? mpInput->GetLastTouchY() : -1;
    ShowPopupAt(x, y, line1, line2, line3, ms, id1, id2, id3);
}

void TPopupMessageBox::ShowPopupAt(int x, int y, const std::string& line1, const std::string& line2,
                                   const std::string& line3, int ms, int id1, int id2, int id3)
{
    if (x == -1 || y == -1) {
        setPosition(mHomeX, mHomeY);
    } else {
        int screenWidth = 0;
        if (gApplication != nullptr) {
            if (auto* p = gApplication->GetParam("ScreenW", 15))
                screenWidth = static_cast<int>(p->AsInt(0));
        }
        // Centred on the touch where it fits. With a box 300 wide on a screen of 1024, a touch at
        // 500 gives left 350; at 100 the box starts at the touch; at 950 it would reach 1100, so
        // it ends at the touch, with left 650.
        int left = x - mWidth / 2;
        if (x - mWidth / 2 < 0)
            left = x;
        else if (x + mWidth / 2 > screenWidth)
            left = x - mWidth;
        // Sits 30 pixels above the touch if its top stays on the screen. With a height of 100, y
        // 130 gives top 0, while y 129 puts the top at the touch itself.
        const int top = y - mHeight > 29 ? y - mHeight - 30 : y;
        setPosition(left, top);
    }
    mLastX = x;
    mLastY = y;
    ShowMessage(line1, line2, line3, ms, id1, id2, id3);
}

void TPopupMessageBox::ShowPopupText(const char* text)
{
    if (text == nullptr || *text == '\0')
        return;
    ShowPopup("", text, "", 3500);
}

void TPopupMessageBox::HidePopup()
{
    // Forgetting the touch sends the next ShowPopup to the home position unless the screen has
    // been touched again.
    if (mpInput != nullptr) {
        mpInput->SetLastTouchX(-1);
        mpInput->SetLastTouchY(-1);
    }
    mLastX = -1;
    mLastY = -1;
    HideMessage();
}
