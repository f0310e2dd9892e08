// A panel of style widgets in a running application (Xvfb), hosted by a GUI module as the system
// GUI hosts it: a stretched background picture, a title label by message id with a shadow, and a
// label that shows the current language's caption image instead of its text.
#include "support/gui/GuiApp.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"
#include "support/gui/WidgetGui.h"

#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleLabel.h"
#include "lang/TLangMessages.h"

#include <memory>

using namespace guitest;

namespace {

using StylePanelTest = GuiModuleTest;

TEST_F(StylePanelTest, APanelWithLabelsAndACaptionImage)
{
    GuiApp app;
    WidgetGui* gui = nullptr;
    std::unique_ptr<gcn::SDLTrueTypeFont> font;
    std::unique_ptr<TStyleContainer> panel;
    std::unique_ptr<TStyleLabel> title;
    std::unique_ptr<TStyleLabel> caption;
    Shot shot;
    int drawFailures = -1;   // the module is gone once the application has run
    app.makeGui = [&] { return gui = new WidgetGui(); };
    app.beforeLoad = [&](GuiApp& a) {
        UseGeneratedResources();
        auto* lang = new TLangMessages();
        lang->Register(&a, "LangMessages1", nullptr, -1);
        lang->AddLanguage(11, "English");
        lang->AddLanguage(41, "Other");
        lang->GetDescriptor(41)->SetMessage(700, 0, "Kredit");
        lang->SetCurrentLanguage(41);
    };
    // Draw thread, as the system GUI builds its panels.
    app.guiStarted = [&](TestGui&) {
        font = std::make_unique<gcn::SDLTrueTypeFont>(GeneratedResourceDir() + "/AppFont.ttf", 16);
        panel = std::make_unique<TStyleContainer>(gui->top.get(), 0, 0, kWidth, kHeight, font.get());
        gcn::TImage* logo = gcn::TImage::LoadCached("Logo.png");   // 300 x 120, stretched to the panel
        panel->SetBackgroundImage(logo);
        gcn::TImage::Release(logo);   // the panel holds its own
        panel->SetStretchBackground(true);
        title = std::make_unique<TStyleLabel>("", gcn::Color(255, 255, 255));
        title->setFont(font.get());
        title->setDimension(gcn::Rectangle(10, 8, 140, 30));
        title->setAlignment(gcn::Graphics::CENTER);
        title->SetShadow(true, 2, gcn::Color(0, 0, 0));
        title->SetText("Credit", 700);
        panel->add(title.get());
        caption = std::make_unique<TStyleLabel>("", gcn::Color(255, 255, 255));
        caption->setFont(font.get());
        caption->setDimension(gcn::Rectangle(30, 60, 100, 40));
        caption->SetText("OK", 609);
        panel->add(caption.get());
    };
    app.script = {
        [&](TestGui& g) {
            shot = Capture(g.GetRenderer());
            shot.Save("style_panel");
            drawFailures = gui->drawFailures;
        },
        [&](TestGui&) {
            gui->top->remove(panel.get());
            title.reset();
            caption.reset();
            panel.reset();
        },
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    ASSERT_EQ(drawFailures, 0);
    ASSERT_EQ(shot.Width(), kWidth);
    const Colour logo{0x20, 0x30, 0x50, 255};
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{4, 104, 8, 8}, logo, 4)) << "the stretched background";
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{148, 4, 8, 8}, logo, 4));
    // The title in white over its shadow, centred in its label.
    const SDL_Rect titleArea{10, 8, 140, 30};
    const SDL_Rect ink = InkBox(shot, logo, 40, &titleArea);
    EXPECT_GT(ink.w, 30) << ink;
    EXPECT_TRUE(AlignedIn(ink, titleArea, Align::Centre, 3)) << ink;
    // The caption image of language 41 fills its label (100 x 40) instead of the text.
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{34, 64, 6, 6}, Colour{0x20, 0x60, 0xc0, 255}, 6));
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{30, 60, 100, 1}, Colour{0x10, 0x30, 0x60, 255}, 6)) << "its border";
}

} // namespace
