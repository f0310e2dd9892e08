// Image operations and frame codes of the GUI module.
#include "support/gui/GuiApp.h"


using namespace guitest;

namespace {

// Image operations and frame codes without a running application. All renderer work of a test
// runs on one thread of its own, as the draw thread does it (the driver keeps its GL state per
// thread); the module is registered but is not the application's GUI.
class ImageOpsTest : public GuiModuleTest {
protected:
    void SetUp() override
    {
        GuiModuleTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        app = std::make_unique<PlainApp>();
        gui = new TAppGuiModule();
        gui->Register(app.get(), "GUI1", nullptr, -1);   // not the application's GUI: no draw thread work
    }
    // Runs the body, then the window's teardown, on a thread of its own.
    void OnRenderThread(const std::function<void()>& body)
    {
        struct Job {
            const std::function<void()>* body;
            TAppGuiModule* gui;
        } job{&body, gui};
        // An SDL thread, as the draw thread is: SDL frees its per-thread data when it ends.
        SDL_Thread* thread = SDL_CreateThread(
            [](void* data) {
                auto* j = static_cast<Job*>(data);
                (*j->body)();
                j->gui->DestroyWindow();
                return 0;
            },
            "render", &job);
        SDL_WaitThread(thread, nullptr);
    }
    void TearDown() override
    {
        if (app) {
            app->CloseModules();
            app.reset();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        LayoutVariant = 0;
        GuiModuleTest::TearDown();
    }
    int32_t Create()
    {
        return gui->CreateWindow("ops", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                                 SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    Rgba TexturePixel(SDL_Texture* texture, int x, int y)
    {
        SDL_Renderer* r = gui->GetRenderer();
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, texture);
        Rgba p = ReadPixel(r, x, y);
        SDL_SetRenderTarget(r, previous);
        return p;
    }
    SDL_Texture* Strip(int w, int h, int frames, bool horizontal)
    {
        SDL_Renderer* r = gui->GetRenderer();
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, horizontal ? w * frames : w,
                                           horizontal ? h : h * frames);
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, t);
        for (int i = 0; i < frames; ++i) {
            SDL_SetRenderDrawColor(r, static_cast<Uint8>(40 * (i + 1)), 0, 0, 255);
            SDL_Rect frame{horizontal ? i * w : 0, horizontal ? 0 : i * h, w, h};
            SDL_RenderFillRect(r, &frame);
        }
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_SetRenderTarget(r, previous);
        return t;
    }

    class PlainApp : public TApplication {
    public:
        int32_t Init() override { return 0; }
        int32_t RunOnce() override { return 0; }
        int32_t DrawFrame() override { return 0; }
    };
    std::unique_ptr<PlainApp> app;
    TAppGuiModule* gui = nullptr;
};

TEST_F(ImageOpsTest, FrameCodesWithoutRendererAndWhenClosed)
{
    OnRenderThread([&] {
        EXPECT_EQ(gui->DrawFrame(), 2);
        ASSERT_EQ(Create(), 0);
        app->SetState(AS::AS_CLOSED);
        EXPECT_EQ(gui->DrawFrame(), 1);
    });
}

struct ClearCase {
    const char* layout;
    Rgba pixel;
};

class TargetTextureTest : public ImageOpsTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(TargetTextureTest, ClearColourDependsOnTheLayout)
{
    OnRenderThread([&] {
        ASSERT_EQ(Create(), 0);
        TApplication::SelectLayoutVariant(GetParam().layout);
        SDL_Texture* t = gui->CreateTargetTexture(nullptr, 8, 8, 0, 255, 0, 255, 0);
        ASSERT_NE(t, nullptr);
        Rgba p = TexturePixel(t, 3, 3);
        EXPECT_EQ(p.r, GetParam().pixel.r);
        EXPECT_EQ(p.g, GetParam().pixel.g);
        EXPECT_EQ(p.b, GetParam().pixel.b);
        EXPECT_EQ(p.a, GetParam().pixel.a);
        SDL_DestroyTexture(t);
    });
}

INSTANTIATE_TEST_SUITE_P(Gui, TargetTextureTest,
                         ::testing::Values(ClearCase{"KORVA", {255, 0, 255, 0}}, ClearCase{"QUENDO", {255, 0, 255, 0}},
                                           ClearCase{"TREVIX", {0, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.layout); });

struct SpriteCase {
    const char* name;
    bool horizontal;
    int index;
    int red;   // 0: no frame
};

class SpriteFrameTest : public ImageOpsTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpriteFrameTest, CutsFramesFromStrips)
{
    OnRenderThread([&] {
        ASSERT_EQ(Create(), 0);
        SDL_Texture* strip = Strip(20, 20, 3, GetParam().horizontal);
        SDL_Texture* frame = gui->GetSpriteFrame(strip, 20, 20, GetParam().index);
        if (GetParam().red == 0) {
            EXPECT_EQ(frame, nullptr);
        } else {
            ASSERT_NE(frame, nullptr);
            int w = 0, h = 0;
            SDL_QueryTexture(frame, nullptr, nullptr, &w, &h);
            EXPECT_EQ(w, 20);
            EXPECT_EQ(h, 20);
            EXPECT_EQ(TexturePixel(frame, 10, 10).r, GetParam().red);
            SDL_DestroyTexture(frame);
        }
        SDL_DestroyTexture(strip);
    });
}

INSTANTIATE_TEST_SUITE_P(Gui, SpriteFrameTest,
                         ::testing::Values(SpriteCase{"HorizontalFirst", true, 0, 40},
                                           SpriteCase{"HorizontalLast", true, 2, 120},
                                           SpriteCase{"HorizontalPastEnd", true, 3, 0},
                                           SpriteCase{"VerticalMiddle", false, 1, 80},
                                           SpriteCase{"Negative", false, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageOpsTest, ComponentListKeepsNamesUniqueAndOrder)
{
    OnRenderThread([&] {
        Solid a(0, 0, 1, 1, "a"), b(0, 0, 1, 1, "b"), dupe(0, 0, 1, 1, "a");
        Solid blank1(0, 0, 1, 1, ""), blank2(0, 0, 1, 1, "");
        ASSERT_EQ(Create(), 0);
        gApplication->SetGui(gui);   // the solid textures use the application's renderer
        EXPECT_EQ(gui->AddComponent(&a), &a);
        EXPECT_EQ(gui->AddComponent(&b), &b);
        testing::internal::CaptureStdout();
        EXPECT_EQ(gui->AddComponent(&dupe), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "application::Component \"a\" already exists in module \"GUI1\".\n");
        EXPECT_EQ(gui->AddComponent(&blank1), &blank1);
        EXPECT_EQ(gui->AddComponent(&blank2), &blank2);
        EXPECT_EQ(gui->SendToBack(&dupe), 0);
        EXPECT_EQ(gui->SendToBack(&a), 1);
        EXPECT_EQ(gui->BringToFront(&a), 1);
        EXPECT_EQ(gui->GetComponents().back(), &a);
        EXPECT_EQ(gui->FindComponent("b"), &b);
        for (TGuiComponent* c : {static_cast<TGuiComponent*>(&a), static_cast<TGuiComponent*>(&b),
                                 static_cast<TGuiComponent*>(&blank1), static_cast<TGuiComponent*>(&blank2)})
            gui->RemoveComponent(c, 0);
        EXPECT_TRUE(gui->GetComponents().empty());
        gApplication->SetGui(nullptr);
    });
}

} // namespace
