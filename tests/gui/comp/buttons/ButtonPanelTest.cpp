// A panel with each kind of button in its looks, drawn on the widget test window and saved: a
// TrueType button normal and inactive, a glyph button, a face-image button, a confirm button, a
// state button and a group of radio buttons with one selected.
#include "ButtonFixture.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleStateButton.h"
#include "gui/gcn/TImage.h"

using namespace buttontest;

namespace {

using ButtonPanelTest = ButtonTest;

// The panel sits at 0,0, so a button's position in it is also its position in the picture. The
// columns start at x 0, 54 and 108 and the rows at y 0, 34 and 70; the sample rectangles further
// down are derived from these numbers and must move with them.
TEST_F(ButtonPanelTest, EachKindInItsLooks)
{
    WithTree([&] {
        auto font = Font(12);
        gcn::TImage* normal = gcn::TImage::LoadCached("PlayerSelectButtonN.png");
        gcn::TImage* pressed = gcn::TImage::LoadCached("PlayerSelectButtonP.png");
        gcn::TImage* disabled = gcn::TImage::LoadCached("PlayerSelectButtonD.png");
        TStyleContainer panel(top.get(), 0, 0, 160, 120, font.get());
        auto dress = [&](gcn::Widget& w, int x, int y, int width, int height) {
            w.setFont(font.get());
            w.setDimension(gcn::Rectangle(x, y, width, height));
            panel.add(&w);
        };
        TStyleButton2 plain("Start", gcn::Color(255, 255, 255), "");
        dress(plain, 0, 0, 50, 30);
        plain.SetImageNormal(normal);
        plain.SetImagePressed(pressed);
        plain.SetImageDisabled(disabled);
        TStyleButton2 off("Off", gcn::Color(255, 255, 255), "");
        dress(off, 54, 0, 50, 30);
        off.SetImageNormal(normal);
        off.SetImageDisabled(disabled);
        // Inactive is what makes this button draw its disabled image, the grey looked for at x 56.
        off.SetActive(false);
        TStyleButton2 face("OK", gcn::Color(255, 255, 255), "");
        dress(face, 108, 0, 52, 30);
        face.SetStretchImages(true);
        // The face images are found by the number 609, so this button gets no image through
        // SetImageNormal.
        face.SetCaptionImage("OK", 609);
        TStyleButton2 glyph("AB", &panel, 0, 34, 50, 30, "Fonts/JackpotTitleSmall", "");
        dress(glyph, 0, 34, 50, 30);
        glyph.SetImageNormal(normal);
        TStyleConfirmButton2 confirm("Clear", gcn::Color(255, 255, 0), "");
        dress(confirm, 54, 34, 50, 30);
        confirm.SetImageNormal(normal);
        confirm.SetActionId("btnClear");
        TStyleStateButton state("OK", 609, "");
        dress(state, 108, 34, 52, 30);
        state.SetStretch(true);
        // The panel is given plain pointers, so the buttons live on the heap, where their
        // addresses stay the same while the vector grows.
        std::vector<std::unique_ptr<TStyleRadioButton>> radios;
        for (int i = 0; i < 3; ++i) {
            auto r = std::make_unique<TStyleRadioButton>(std::to_string(i + 1), gcn::Color(255, 255, 255));
            dress(*r, i * 54, 70, 50, 40);
            r->setGroup("grpPanel");
            r->SetImageNormal(normal);
            r->SetImagePressed(pressed);
            radios.push_back(std::move(r));
        }
        // Radio buttons start out selected. Selecting the second one clears the other two through
        // the shared group, which is why the first is expected in the normal colour and the second
        // in the pressed one.
        radios[1]->SetSelected(true);
        const guitest::Shot shot = DrawTree();
        shot.Save("button_panel");
        const guitest::Colour kNormal{0x2f, 0x6f, 0xb0, 255}, kPressed{0x1d, 0x44, 0x70, 255},
            kDisabled{0x70, 0x70, 0x70, 255};
        // The 4 x 4 samples lie 2 to 4 pixels inside the button's top left corner, away from the
        // caption in the middle.
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{2, 2, 4, 4}, kNormal, 8)) << "normal button";
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{56, 2, 4, 4}, kDisabled, 8)) << "inactive button";
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{110, 4, 4, 4}, kNormal, 8)) << "face of 609";
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{2, 72, 4, 4}, kNormal, 8)) << "radio, not selected";
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{56, 72, 4, 4}, kPressed, 8)) << "radio, selected";
        const SDL_Rect glyphArea{0, 34, 50, 30};
        // The caption is drawn over the normal image, so its ink is measured against that colour
        // and not against black.
        EXPECT_GT(guitest::InkBox(shot, kNormal, 30, &glyphArea).w, 5) << "glyph caption";
        // The widgets are taken out of the panel while they still exist, and the cached images are
        // released only after that, one Release for each LoadCached.
        for (auto& r : radios)
            panel.remove(r.get());
        for (gcn::Widget* w : std::initializer_list<gcn::Widget*>{&plain, &off, &face, &glyph, &confirm, &state})
            panel.remove(w);
        gcn::TImage::Release(normal);
        gcn::TImage::Release(pressed);
        gcn::TImage::Release(disabled);
    });
}

} // namespace
