/*
 * Builds a hidden panel of labels and two buttons and turns a press on either into a result. The
 * constructor lays everything out once; Show refreshes the button captions and raises the panel,
 * and action then either posts the confirm action with a delayed Hide or hides at once. Clicks
 * arrive through the action listener that AddButton registers. The pending hide tasks are tracked
 * in the box, so that the destructor can withdraw them before the children are taken out.
 */
#include "gui/comp/TConfirmationBox.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/util/ImageCache.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"

#include <guichan/actionevent.hpp>

#include <algorithm>

using wsfwk_sdl2::TTimedTaskHandler;

namespace {

constexpr int32_t kLayoutQuendo = 8;
constexpr int kPanelWidth = 801;
constexpr int kPanelLeft = 560;

} // namespace

TConfirmationBox::TConfirmationBox(gcn::Container* parent, int x, int y, int width, int height,
                                   const std::string& message, const std::string& confirmAction)
    : TStyleContainer(parent, x, y, width, height, nullptr), mConfirmAction(confirmAction)
{
    gcn::TImage* background = gcn::TImage::LoadCached("/PlayerSelectPanel.png", true, 1);
    SetBackgroundImage(background);
    stylecomp::ReleaseImage(background);   // the container holds its own
    mpLang = stylecomp::FindLangMessages();
    mpInput = FindHumanInputDevices();
    // Without the language messages or the input devices the box gets no fonts, labels or buttons,
    // which is why SetMessage, SetLines and Show test their pointers.
    if (mpLang == nullptr || mpInput == nullptr)
        return;
    // The box owns both fonts, while labels and buttons only point to them. They are declared
    // before those widgets in the class, so they are destroyed after them; keep that order.
    mpBold = stylecomp::OpenFont("AppFontBold.ttf", 26);
    mpRegular = stylecomp::OpenFont("AppFont.ttf", 18);
    const gcn::Color white(0xffffff);
    mpMessage = AddLabel(message, 575, 500, 770, 40, white, mpBold.get());
    const int third = kPanelWidth / 3;
    // The buttons stand on either side of the panel's middle third. With a third of 267, OK starts
    // at 560 + 267 - 148 - 50 = 629 and Cancel at 560 + 534 + 50 = 1144.
    const int okX = kPanelLeft + third - 148 - 50;
    const int cancelX = kPanelLeft + 2 * third + 50;
    mpOk = AddButton("btn1st12", mpLang->GetMessage(609, "OK"), okX, 530, 148, 80, "PlayerSelectButtonP.png",
                     "PlayerSelectButtonP.png", "PlayerSelectButtonH.png", "PlayerSelectButtonD.png", "[ 1st12 ]", white);
    mpCancel = AddButton("btn2nd12", mpLang->GetMessage(612, "Cancel"), cancelX, 530, 148, 80, "PlayerSelectButtonN.png",
                         "PlayerSelectButtonN.png", "PlayerSelectButtonH.png", "PlayerSelectButtonD.png", "[ 2nd12 ]",
                         white);
    // The detail lines fill the gap between the buttons with 5 pixels to spare on each side: from
    // 629 + 148 + 5 = 782, and 1144 - 5 - 782 = 357 wide.
    const int lineX = okX + 148 + 5;
    const int lineWidth = cancelX - 5 - lineX;
    const int ys[3] = {550, 577, 603};
    for (int i = 0; i < 3; ++i) {
        mpLines[i] = AddLabel("", lineX, ys[i], lineWidth, 25, white, mpRegular.get());
        mpLines[i]->SetTextMode(5);
    }
    setVisible(false);
}

TConfirmationBox::~TConfirmationBox()
{
    // A hide task still waiting would otherwise run on a box that is gone.
    mHideTasks.RemoveFrom(gApplication);
    // The container holds plain pointers to widgets that the unique_ptr members delete afterwards,
    // so each one is removed first. The entries are null when the constructor returned early.
    for (gcn::Widget* w : std::initializer_list<gcn::Widget*>{mpMessage.get(), mpOk.get(), mpCancel.get(),
                                                              mpLines[0].get(), mpLines[1].get(), mpLines[2].get()}) {
        if (w != nullptr)
            remove(w);
    }
}

std::unique_ptr<TStyleButton2> TConfirmationBox::AddButton(const std::string& id, const std::string& caption, int x,
                                                           int y, int width, int height, const char* normal,
                                                           const char* pressed, const char* highlight,
                                                           const char* disabled, const std::string& line2,
                                                           gcn::Color colour)
{
    // In this layout a white caption becomes black. Both buttons ask for white, so both change;
    // the labels come from AddLabel and stay white.
    if (LayoutVariant == kLayoutQuendo && colour == gcn::Color(0xffffff))
        colour = gcn::Color(0x000000);
    auto button = std::make_unique<TStyleButton2>(caption, colour, "");
    button->mClickSound = "button_press.wav";
    button->setFont(mpBold.get());
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setSize(width, height);
    button->SetImageBorder(10);
    auto image = [](const char* name) {
        gcn::TImage* i = gcn::TImage::LoadCached(name, true, 1);
        return i;
    };
    // Each load is paired with one release below, even when a name occurs twice: OK uses one file
    // for both normal and pressed, so it is loaded twice and released twice. Release only after
    // the four setters, when the button has taken its references.
    gcn::TImage* images[4] = {image(highlight), image(pressed), image(normal), image(disabled)};
    button->SetImageHighlight(images[0]);
    button->SetImagePressed(images[1]);
    button->SetImageNormal(images[2]);
    button->SetImageDisabled(images[3]);
    for (gcn::TImage* i : images)
        stylecomp::ReleaseImage(i);   // the button holds its own
    button->SetCaptionLine2(line2);
    // The key name is set as the second line in any case, but is switched on only when the input
    // devices report a keyboard type other than 0.
    button->mTwoLines = mpInput != nullptr && mpInput->GetKeyboardType() != 0;
    button->setActionEventId(id);
    button->setVisible(true);
    add(button.get(), x, y);
    return button;
}

std::unique_ptr<TStyleLabel> TConfirmationBox::AddLabel(const std::string& text, int x, int y, int width, int height,
                                                        const gcn::Color& colour, gcn::Font* font)
{
    auto label = std::make_unique<TStyleLabel>(text, colour);
    // A font that could not be opened arrives here as null, and the label then keeps the font it
    // already has.
    if (font != nullptr)
        label->setFont(font);
    label->setAlignment(gcn::Graphics::CENTER);
    label->setSize(width, height + 1);
    label->setVisible(true);
    add(label.get(), x, y);
    return label;
}

void TConfirmationBox::SetMessage(const std::string& text)
{
    if (mpMessage)
        mpMessage->SetText(text, 0);
}

void TConfirmationBox::SetLines(const std::string& line1, const std::string& line2, const std::string& line3)
{
    const std::string* texts[3] = {&line1, &line2, &line3};
    for (int i = 0; i < 3; ++i) {
        if (mpLines[i])
            mpLines[i]->SetText(*texts[i], 0);
    }
}

void TConfirmationBox::Show()
{
    // The captions are fetched again at each showing, so messages that changed since the box was
    // built appear without rebuilding it.
    if (mpLang != nullptr && mpOk && mpCancel) {
        mpOk->SetCaption(mpLang->GetMessage(609, "OK"), 0);
        mpCancel->SetCaption(mpLang->GetMessage(612, "Cancel"), 0);
    }
    setVisible(true);
    requestMoveToTop();
}

void TConfirmationBox::Hide()
{
    // This must be read before setVisible(false), after which it would be false in every case.
    // Focus goes back to the parent only if the box was really on show, so hiding it twice does
    // not take the focus from another widget.
    const bool wasVisible = stylecomp::IsVisibleInAll(this);
    setVisible(false);
    if (wasVisible && getParent() != nullptr)
        getParent()->requestFocus();
}

void TConfirmationBox::OnHideTask(TTimedTaskHandler* task, void* /*data*/)
{
    // The task manager deletes a one-shot task right after its run: it is no longer this box's.
    mHideTasks.Ran(task);
    // Cancel may have hidden the box during the delay; Hide then finds it invisible and leaves the
    // focus alone.
    Hide();
}

void TConfirmationBox::action(const gcn::ActionEvent& event)
{
    // An event that arrives after the box or one of its parents was hidden must not confirm
    // anything.
    if (!stylecomp::IsVisibleInAll(this))
        return;
    const std::string& id = event.getId();
    if (id == "btn1st12") {
        if (gApplication == nullptr)
            return;
        // The name is read at the press, so a SetActionName made while the box is showing counts
        // for the next OK.
        gApplication->PostAction(mConfirmAction, nullptr, wsfwk_sdl2::AHT_ANY);
        mHideTasks.Add(gApplication, this, &TConfirmationBox::OnHideTask, static_cast<int>(kHideDelayMs),
                       "TConfirmationBox::Hide, 300");
    } else if (id == "btn2nd12") {
        Hide();
    }
}
