// Frame time of an operator panel of list widgets against bare SDL: a list box of 4 x 12 text
// cells, a list select of 30 items, three odometer labels counting without end, a slider bound to a
// parameter with its two caption lines (stepped every 30 frames, so its value label and parameter
// change), a time bar easing between empty and full, and a confirmation box shown over the panel
// (its background, two buttons with their key hint lines, the message and a detail line), drawn by
// the station's GUI object on the GUI module's 1920x1080 target; against it, the same cell, item,
// label and picture textures copied by SDL_RenderCopy directly. Report the ListPanel time as a
// ratio of the BareSdlListPanel time.
//
// The scene opens a GUI module's window of its own the first time one of its benchmarks runs.
#include "WidgetScene.h"

#include "fwk/app/TAppModule.h"
#include "fwk/core/TAppParam.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TConfirmationBox.h"
#include "gui/comp/TListSelect.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"

#include <guichan/widgets/container.hpp>

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The input-device module as the confirmation box asks it: a player keyboard is configured, so
// the buttons show their key hint lines.
class KeyboardStation : public wsfwk_sdl2::TAppModule, public IHumanInputDevices {
public:
    int32_t Load(void*) override { return 0; }
    int32_t GetLastTouchX() override { return -1; }
    int32_t GetLastTouchY() override { return -1; }
    void SetLastTouchX(int32_t) override {}
    void SetLastTouchY(int32_t) override {}
    int32_t GetKeyboardType() override { return 1; }
};

struct PanelScene : benchgui::WidgetScene {
    TTF_Font* itemFont = nullptr;
    std::unique_ptr<TStyleListBox> box;
    std::unique_ptr<TListSelect> select;
    std::vector<std::unique_ptr<TStyleOdoValueLabel>> odometers;
    std::unique_ptr<TStyleLabel> captionLine1;
    std::unique_ptr<TStyleLabel> captionLine2;
    std::unique_ptr<TStyleSlider> slider;
    std::unique_ptr<TStyleTimeBar> timeBar;
    std::unique_ptr<TConfirmationBox> confirmation;
    int frame = 0;

    bool Open()
    {
        if (!OpenWidgets("bench_gui panel", 22))
            return false;
        if (TTF_WasInit() == 0 && TTF_Init() != 0)
            return false;
        itemFont = TTF_OpenFont((std::string(STATION_RESOURCE_DIR) + "/AppFont.ttf").c_str(), 24);
        auto* lang = new TLangMessages();
        lang->Register(app.get(), "LangMessages1", nullptr, -1);
        lang->AddLanguage(11, "English");
        lang->SetCurrentLanguage(11);
        (new KeyboardStation())->Register(app.get(), kHumanInputDevicesName, nullptr, -1);

        box = std::make_unique<TStyleListBox>(top.get(), 40, 40, 1200, 600, 4, 12, 0, 10);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 12; ++r) {
                const std::string text = "Row " + std::to_string(r + 1) + " / " + std::to_string(c + 1);
                box->SetCellFont(c, r, font.get());
                box->SetCellText(c, r, text, 0);
                AddText(text, 40 + 10 + c * 295 + 80, 40 + 10 + r * 48 + 12);
            }
        }
        box->Show();
        select = std::make_unique<TListSelect>(top.get(), 1300, 40, 300, 600, 60, "");
        select->SetTrueTypeFont(itemFont);
        for (int i = 0; i < 30; ++i)
            select->AddItem(std::to_string(i * 5) + " %", nullptr, gcn::Color(255, 255, 255));
        select->SetSelectedIndex(10);
        for (int i = 9; i <= 11; ++i) {
            const TListSelectItem* item = select->GetItem(i);
            AddImage(item->mpImage, SDL_Rect{1300 + (300 - item->mWidth) / 2, 40 + 300 + (i - 10) * 60 - 20,
                                             item->mWidth, item->mHeight});
        }
        for (int i = 0; i < 3; ++i) {
            auto o = std::make_unique<TStyleOdoValueLabel>("", 40 + i * 400, 660, 380, 40, gcn::Color(255, 255, 255));
            o->setFont(font.get());
            o->SetAnimation(1, 0, true, true);
            o->SetValue(100000 * (i + 1), 100, true);
            top->add(o.get());
            AddText("1,234.56", 40 + i * 400 + 150, 668);
            odometers.push_back(std::move(o));
        }
        OpenSlider();
        OpenTimeBar();
        OpenConfirmation();
        return true;
    }

    // As the setup panels' selector factory makes one: captions in a 300-pixel column on the left.
    void OpenSlider()
    {
        app->CreateParam("JURISDICTION", "", 1, "", "");   // named by the restriction messages
        wsfwk_sdl2::TAppParam* param = app->CreateParam("BENCH_BET_TIME", "50", 1, "", "");
        slider = std::make_unique<TStyleSlider>(top.get(), 340, 730, 600, 60, param, false, true);
        slider->GetValueLabel()->setFont(font.get());
        for (int v = 0; v <= 100; v += 10)
            slider->AddItem(std::to_string(v) + " %", std::to_string(v), v);
        slider->SelectValue("50", 50);
        for (auto* line : {&captionLine1, &captionLine2}) {
            *line = std::make_unique<TStyleLabel>("", gcn::Color(255, 255, 255));
            (*line)->setFont(font.get());
            (*line)->setDimension(gcn::Rectangle(40, 730, 300, font->getHeight()));
            (*line)->SetTextMode(5);
            (*line)->SetShadow(true, 2, gcn::Color(0, 0, 0));
            top->add(line->get());
        }
        slider->mpCaptionLine1 = captionLine1.get();
        slider->mpCaptionLine2 = captionLine2.get();
        slider->SetCaption("Betting time of the round in percent of the longest");
        widgets->draw();   // lays the slider out
        SDL_Rect track{340 + slider->GetTrackStart(), 730 + 10, slider->GetTrackLength(), 40};
        if (gcn::Image* background = slider->GetBackgroundImage())
            track = SDL_Rect{track.x, 730 + (60 - background->getHeight()) / 2, track.w, background->getHeight()};
        AddImage(slider->GetBackgroundImage(), track);
        for (TStyleButton2* b : {slider->GetThumb(), slider->GetArrow(true), slider->GetArrow(false)})
            AddImage(b->GetImageNormal(), SDL_Rect{340 + b->getX(), 730 + b->getY(), b->getWidth(), b->getHeight()});
        AddText("50 %", 340 + 300, 760, true);
        AddText(captionLine1->getCaption(), 40, captionLine1->getY());
        AddText(captionLine2->getCaption(), 40, captionLine2->getY());
    }

    void OpenTimeBar()
    {
        timeBar = std::make_unique<TStyleTimeBar>();
        timeBar->setDimension(gcn::Rectangle(1000, 750, 600, 19));
        gcn::TImage* full = Cached("RNG_Timebar_FULL.png");
        gcn::TImage* empty = Cached("RNG_Timebar_EMPTY.png");
        timeBar->SetBackgroundImage(full);
        timeBar->SetCoverImage(empty);
        timeBar->SetStretch(true);
        timeBar->SetFillFromRight();
        timeBar->SetPercent(0, false);
        top->add(timeBar.get());
        AddImage(full, SDL_Rect{1000, 750, 600, 19});
        AddImage(empty, SDL_Rect{1000, 750, 300, 19});
    }

    void OpenConfirmation()
    {
        confirmation = std::make_unique<TConfirmationBox>(top.get(), 0, 0, 1920, 1080,
                                                          "Transfer all credit to the cabinet?", "OnBenchConfirmed");
        confirmation->SetLines("", "Credit 1,234.56", "");
        confirmation->Show();
        AddImage(confirmation->GetBackgroundImage(), SDL_Rect{0, 0, 801, 240});
        AddText("Transfer all credit to the cabinet?", 575 + 385, 520, true);
        AddText("Credit 1,234.56", 782 + 178, 590, true);
        for (TStyleButton2* b : {confirmation->GetOkButton(), confirmation->GetCancelButton()}) {
            AddImage(b->GetImageNormal(), SDL_Rect{b->getX(), b->getY(), b->getWidth(), b->getHeight()});
            AddText(b->GetCaption(), b->getX() + 74, b->getY() + 25, true);
            AddText(b->GetCaptionLine2(), b->getX() + 74, b->getY() + 55, true);
        }
    }

    // Keeps everything moving: a new amount once an odometer has arrived (the task's tick by hand),
    // the time bar turned round at either end, and the slider stepped every 30 frames.
    void Step() override
    {
        for (auto& o : odometers) {
            if (o->GetCurrent() == o->GetValue())
                o->SetValue(o->GetValue() + 12345, 100, true);
        }
        TStyleOdoValueLabel::AnimateTask();
        const double shown = timeBar->GetCurrentPercent();
        if (shown >= 99.0 && timeBar->GetTargetPercent() == 100)
            timeBar->SetPercent(0, true);
        else if (shown <= 1.0 && timeBar->GetTargetPercent() == 0)
            timeBar->SetPercent(100, true);
        if (++frame % 30 == 0)
            slider->Step(1);
    }

    void Close() override
    {
        confirmation.reset();
        timeBar.reset();
        slider.reset();
        captionLine1.reset();
        captionLine2.reset();
        odometers.clear();
        select.reset();
        box.reset();
        if (itemFont != nullptr)
            TTF_CloseFont(itemFont);
        itemFont = nullptr;
        WidgetScene::Close();
    }
};

PanelScene* ThePanelScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<PanelScene>(state, "cannot open the panel scene");
}

void ListPanel(benchmark::State& state) { benchgui::RunFrames(state, ThePanelScene(state), false); }
void BareSdlListPanel(benchmark::State& state) { benchgui::RunFrames(state, ThePanelScene(state), true); }

BENCHMARK(BareSdlListPanel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ListPanel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
