// A glyph label, a sprite animation and a marquee of text labels on one screen of a running GUI
// module, drawn from the generated artwork: each shows in its own place and nothing spills over.
#include "support/gui/GuiApp.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "gui/font/BitmapFont.h"
#include "gui/font/TGlyphLabel.h"
#include "gui/label/Tlabel.h"
#include "gui/scroll/TScrollingComponent.h"
#include "gui/sprite/TSpriteAnimation.h"

#include <SDL_ttf.h>

using namespace guitest;

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

// A window of 320 x 240; the bitmap fonts go before the window does.
class ScreenGui : public TestGui {
public:
    int32_t Load(void*) override
    {
        return CreateWindow("together", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                            SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    int32_t Unload() override
    {
        BitmapFont::DeleteAll();
        return TestGui::Unload();
    }
};

TEST_F(GuiModuleTest, GlyphLabelSpriteAndMarqueeOnOneScreen)
{
    TTF_Init();
    const std::string resources = GeneratedResourceDir();
    TTF_Font* font = TTF_OpenFont((resources + "/AppFont.ttf").c_str(), 16);
    ASSERT_NE(font, nullptr) << TTF_GetError();

    GuiApp app;
    TSpriteAnimation* chip = nullptr;
    TGlyphLabel* title = nullptr;
    Shot shot;
    app.makeGui = [] { return new ScreenGui(); };
    app.guiStarted = [&](TestGui& gui) {
        title = new TGlyphLabel(nullptr, 0, 0, kW, 40, "JACKPOT 1234", resources + "/Fonts/JackpotTitleSmall", "title");
        gui.AddComponent(title);
        // The chip glow's frames are 145 x 145: the sprite gets the place its frames need.
        chip = new TSpriteAnimation(nullptr, 88, 44, 145, 145, resources + "/Chips/Animation/Chip01", 1, "chip");
        chip->SetFrameRate(50);
        gui.AddComponent(chip);
        auto* ticker = new TScrollingComponent(nullptr, 0, 200, kW, 40, "ticker");
        for (const char* text : {"WIN 36 RED", "WIN 17 BLACK", "WIN 0 GREEN"}) {
            auto* label = new Tlabel(nullptr, 0, 0, 10, 10, text, font, SDL_Color{255, 220, 80, 255}, "");
            label->Render();   // learns its size before it is laid out, as the bottom panel does
            ticker->AddItem(label, -1, 0);
        }
        ticker->SetGap(40);
        ticker->SetSpeedPercent(-20);
        gui.AddComponent(ticker);
    };
    app.script = {
        [&](TestGui& g) { g.waitFor = [&] { return !chip->IsLoading(); }; },
        [&](TestGui& g) {
            shot = Capture(g.GetRenderer());
            shot.Save("glyph-sprite-marquee");
        },
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    TTF_CloseFont(font);
    ASSERT_EQ(shot.Width(), kW);

    const Colour black{0, 0, 0, 255};
    const SDL_Rect titleArea{0, 0, kW, 40}, chipArea{88, 44, 145, 145}, tickerArea{0, 200, kW, 40};
    const SDL_Rect titleInk = InkBox(shot, black, 8, &titleArea);
    EXPECT_GT(titleInk.w, 60) << "the title is drawn";
    EXPECT_TRUE(AlignedIn(titleInk, titleArea, Align::Centre, 4)) << titleInk;
    EXPECT_GT(InkBox(shot, black, 8, &chipArea).w, 48) << "the sprite is drawn";
    EXPECT_GT(InkBox(shot, black, 8, &tickerArea).w, 60) << "the marquee is drawn";
    // Between them nothing: the sprite stays in its rectangle, the marquee in its own.
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{0, 190, kW, 8}, black, 8)) << "below the sprite";
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{0, 44, 86, 145}, black, 8)) << "left of the sprite";
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{235, 44, kW - 235, 145}, black, 8)) << "right of the sprite";
}

} // namespace
