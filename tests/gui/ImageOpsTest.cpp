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
        // A skip in the base SetUp returns only from that function, so the check is repeated here.
        // A skipped test leaves app null, which TearDown reads as nothing to undo.
        if (IsSkipped())
            return;
        // Comes before app is made: if this fails, SetUp returns with app still null and TearDown
        // makes no SDL_QuitSubSystem call without a matching init.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        app = std::make_unique<PlainApp>();
        gui = new TAppGuiModule();
        gui->Register(app.get(), "GUI1", nullptr, -1);   // not the application's GUI: no draw thread work
    }
    // Runs the body, then the window's teardown, on a thread of its own.
    void OnRenderThread(const std::function<void()>& body)
    {
        // SDL_CreateThread takes a plain function pointer and one void*, so the lambda below can
        // capture nothing and gets both pointers through this struct. It lives on the caller's
        // stack, which is enough because the caller waits for the thread.
        struct Job {
            const std::function<void()>* body;
            TAppGuiModule* gui;
        } job{&body, gui};
        // An SDL thread, as the draw thread is: SDL frees its per-thread data when it ends.
        SDL_Thread* thread = SDL_CreateThread(
            [](void* data) {
                auto* j = static_cast<Job*>(data);
                (*j->body)();
                // An ASSERT that fails in the body returns only from the body, so the window is
                // still destroyed, and on the thread that created it.
                j->gui->DestroyWindow();
                return 0;
            },
            "render", &job);
        // Blocks until body and teardown are done. The bodies capture by reference and job is a
        // local, so returning earlier would leave the thread with dangling pointers.
        SDL_WaitThread(thread, nullptr);
    }
    void TearDown() override
    {
        if (app) {
            // The modules close first, while the application and SDL's video subsystem still
            // exist; then the application goes, and SDL last.
            app->CloseModules();
            app.reset();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        // Outside the check above, so it also runs after a skipped test. A layout chosen in one
        // test must not carry over into the next.
        LayoutVariant = 0;
        GuiModuleTest::TearDown();
    }
    // Call it inside OnRenderThread, so that the renderer belongs to the thread that uses it.
    // SetUp leaves this to the tests because one of them needs the module without a renderer
    // first. Render target support is requested since Strip and TexturePixel draw to and read from
    // textures.
    int32_t Create()
    {
        return gui->CreateWindow("ops", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                                 SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    // Reads a pixel by making the texture the render target for a moment, so it works only for
    // textures with target access. The previous target is put back, so it can be called between
    // other drawing steps.
    Rgba TexturePixel(SDL_Texture* texture, int x, int y)
    {
        SDL_Renderer* r = gui->GetRenderer();
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, texture);
        Rgba p = ReadPixel(r, x, y);
        SDL_SetRenderTarget(r, previous);
        return p;
    }
    // Paints a row or column of w x h frames, where frame i has red 40 * (i + 1): three frames
    // give 40, 80 and 120. Up to six frames stay within a Uint8 (240); a seventh would wrap. The
    // caller destroys the texture.
    SDL_Texture* Strip(int w, int h, int frames, bool horizontal)
    {
        SDL_Renderer* r = gui->GetRenderer();
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, horizontal ? w * frames : w,
                                           horizontal ? h : h * frames);
        SDL_Texture* previous = SDL_GetRenderTarget(r);
        SDL_SetRenderTarget(r, t);
        for (int i = 0; i < frames; ++i) {
            SDL_SetRenderDrawColor(r, static_cast<Uint8>(40 * (i + 1)), 0, 0, 255);
            // With 20 x 20 frames, frame 2 starts at (40, 0) in a horizontal strip and at (0, 40)
            // in a vertical one.
            SDL_Rect frame{horizontal ? i * w : 0, horizontal ? 0 : i * h, w, h};
            SDL_RenderFillRect(r, &frame);
        }
        // The draw colour belongs to the renderer, not the texture, so the last frame's red would
        // otherwise stay set for later drawing.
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
        // Has to come before Create(): code 2 is the answer while there is no renderer. Once the
        // window exists, the closed state gives 1 instead.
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
        // The layout is selected before the texture is made, since the same arguments give a
        // different clear colour per layout: {255, 0, 255, 0} for KORVA and QUENDO, all zeros for
        // TREVIX. Alpha is 0 in both, so only red and blue tell them apart.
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
    // For an existing frame this is Strip's red, 40 * (index + 1), so index 2 expects 120. Strip
    // paints no frame with red 0, which leaves 0 free to mean that nullptr is expected.
    int red;   // 0: no frame
};

class SpriteFrameTest : public ImageOpsTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpriteFrameTest, CutsFramesFromStrips)
{
    OnRenderThread([&] {
        ASSERT_EQ(Create(), 0);
        SDL_Texture* strip = Strip(20, 20, 3, GetParam().horizontal);
        // The call is not told the strip's direction; only the texture's size, 60 x 20 or 20 x 60,
        // differs. Valid indexes are 0 to 2, so 3 and -1 must give no frame.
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
            // The frame is a texture separate from the strip, so each is destroyed on its own.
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

// A surface made into a drawable texture of its top-left part: the same pixels as the texture of the
// surface copied into a cleared target (the way it takes for the surfaces it cannot upload as they are).
struct SurfaceCase {
    const char* name;
    uint32_t format;
    int w, h;           // the surface
    bool colourKey;     // the red of pixel (1, 1) is the key
    // 255 leaves the alpha as it is; 128 roughly halves it.
    Uint8 alphaMod;
};

class TargetFromSurfaceTest : public ImageOpsTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(TargetFromSurfaceTest, HoldsTheSurfacesTopLeftAsACopyWould)
{
    const SurfaceCase& c = GetParam();
    OnRenderThread([&] {
        ASSERT_EQ(Create(), 0);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, c.format);
        // The depth passed has to suit the format, so for RGB24 the 32-bit surface is freed and
        // made again with 24 bits.
        if (SDL_BITSPERPIXEL(c.format) == 24) {
            SDL_FreeSurface(surface);
            surface = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 24, c.format);
        }
        ASSERT_NE(surface, nullptr);
        // Each pixel its own colour and alpha, so a shifted, turned or swizzled copy shows.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const SDL_Rect px{x, y, 1, 1};
                // SDL_FillRect stores the mapped value without blending, so the alpha lands in the
                // surface too. The formulas stay within a Uint8 up to 13 pixels wide and 10 high;
                // a larger case would wrap the red or green.
                SDL_FillRect(surface, &px,
                             SDL_MapRGBA(surface->format, static_cast<Uint8>(10 + 20 * x), static_cast<Uint8>(15 + 25 * y),
                                         static_cast<Uint8>(200 - 10 * x), static_cast<Uint8>(255 - 30 * ((x + y) % 3))));
            }
        if (c.colourKey)
            SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGBA(surface->format, 30, 40, 190, 225));
        // SDL_CreateTextureFromSurface carries this over to the texture, so it takes effect when
        // the reference below is copied. The direct way has to arrive at the same alpha.
        SDL_SetSurfaceAlphaMod(surface, c.alphaMod);
        // The compared part equals the 6 x 5 surface, is cut out of the larger ones and reaches
        // beyond the 4 x 3 one, where the pixels past the surface must match as well.
        const int w = 6, h = 5;

        SDL_Texture* made = TAppGuiModule::TargetTextureFromSurface(surface, w, h);
        SDL_Texture* plain = SDL_CreateTextureFromSurface(gui->GetRenderer(), surface);
        // The reference result: the whole surface is uploaded, then its top-left part is copied.
        // TexturePixel can read this copy, but not plain, which is no render target.
        SDL_Texture* copied = TAppGuiModule::CopyTextureRect(plain, 0, 0, w, h);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(copied, nullptr);
        int access = -1, tw = 0, th = 0;
        SDL_QueryTexture(made, nullptr, &access, &tw, &th);
        EXPECT_EQ(access, SDL_TEXTUREACCESS_TARGET) << "drawn into later (the board's captions)";
        EXPECT_EQ(tw, w);
        EXPECT_EQ(th, h);
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_GetTextureBlendMode(made, &blend);
        // Checked on its own because the pixel comparison below reads the stored values, which the
        // texture's blend mode does not affect.
        EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba a = TexturePixel(made, x, y);
                const Rgba b = TexturePixel(copied, x, y);
                EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                    << x << "," << y << ": " << int(a.r) << " " << int(a.g) << " " << int(a.b) << " " << int(a.a)
                    << " against " << int(b.r) << " " << int(b.g) << " " << int(b.b) << " " << int(b.a);
            }
        SDL_DestroyTexture(made);
        SDL_DestroyTexture(copied);
        SDL_DestroyTexture(plain);
        SDL_FreeSurface(surface);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Gui, TargetFromSurfaceTest,
    ::testing::Values(SurfaceCase{"RgbaAsDecoded", SDL_PIXELFORMAT_RGBA32, 8, 7, false, 255},
                      SurfaceCase{"TheTexturesOwnFormat", SDL_PIXELFORMAT_RGBA8888, 6, 5, false, 255},
                      SurfaceCase{"ArgbLarger", SDL_PIXELFORMAT_ARGB8888, 9, 9, false, 255},
                      SurfaceCase{"RgbWithoutAlpha", SDL_PIXELFORMAT_RGB24, 7, 6, false, 255},
                      SurfaceCase{"Smaller", SDL_PIXELFORMAT_RGBA32, 4, 3, false, 255},
                      SurfaceCase{"ColourKeyed", SDL_PIXELFORMAT_ARGB8888, 8, 7, true, 255},
                      SurfaceCase{"AlphaModulated", SDL_PIXELFORMAT_RGBA32, 8, 7, false, 128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageOpsTest, ComponentListKeepsNamesUniqueAndOrder)
{
    OnRenderThread([&] {
        // These live on this lambda's stack while the module keeps pointers to them, so they must
        // be out of its list before the body ends.
        Solid a(0, 0, 1, 1, "a"), b(0, 0, 1, 1, "b"), dupe(0, 0, 1, 1, "a");
        Solid blank1(0, 0, 1, 1, ""), blank2(0, 0, 1, 1, "");
        ASSERT_EQ(Create(), 0);
        gApplication->SetGui(gui);   // the solid textures use the application's renderer
        EXPECT_EQ(gui->AddComponent(&a), &a);
        EXPECT_EQ(gui->AddComponent(&b), &b);
        // Capturing covers just the rejected add, so the text must match exactly and other output
        // cannot get into it.
        testing::internal::CaptureStdout();
        EXPECT_EQ(gui->AddComponent(&dupe), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "application::Component \"a\" already exists in module \"GUI1\".\n");
        EXPECT_EQ(gui->AddComponent(&blank1), &blank1);
        EXPECT_EQ(gui->AddComponent(&blank2), &blank2);
        // The refused component never entered the list, so moving it reports 0; moving a member
        // reports 1.
        EXPECT_EQ(gui->SendToBack(&dupe), 0);
        EXPECT_EQ(gui->SendToBack(&a), 1);
        EXPECT_EQ(gui->BringToFront(&a), 1);
        // Drawn frontmost means last in the list: a was added first and is now at the end.
        EXPECT_EQ(gui->GetComponents().back(), &a);
        EXPECT_EQ(gui->FindComponent("b"), &b);
        for (TGuiComponent* c : {static_cast<TGuiComponent*>(&a), static_cast<TGuiComponent*>(&b),
                                 static_cast<TGuiComponent*>(&blank1), static_cast<TGuiComponent*>(&blank2)})
            gui->RemoveComponent(c, 0);
        // The loop above does not remove dupe, so an empty list also shows that the refused add
        // left nothing behind.
        EXPECT_TRUE(gui->GetComponents().empty());
        // Undoes the SetGui above before the solids and the window go, so the application no
        // longer refers to this module during teardown.
        gApplication->SetGui(nullptr);
    });
}

} // namespace
