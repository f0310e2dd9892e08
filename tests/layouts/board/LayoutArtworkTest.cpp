// Each layout's own artwork against its screen: the help pages and the screen saver's pages are
// its screen's size, and the help's buttons are drawn where its touches are taken.
#include "HelpPages.h"
#include "app/FlavourTable.h"
#include "support/gui/Pictures.h"
#include "support/gui/Resources.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using guitest::ColoursIn;
using guitest::LoadRgba;
using guitest::Picture;

class LayoutArtwork : public ::testing::Test {
protected:
    const fs::path root = guitest::GeneratedResourceDir();
};

// Every layout's help pictures are pages of its own screen's size (a picture of another size shows
// no page: "Unable to show Help"), and each page shows a button, with its label, wherever a touch
// turns or closes the pages in that layout: a release at the button's middle does what it says,
// and every action of the layout's help has its button, a visible close on every page among them.
TEST_F(LayoutArtwork, EveryLayoutsHelpIsPagesOfItsScreenWithTheirButtonsWhereTheyAreTaken)
{
    for (const station::FlavourDefaults& flavour : station::FlavourTable()) {
        const std::vector<assetgen::HelpButton> buttons = assetgen::HelpButtons(flavour.variant, flavour.width, flavour.height);
        std::set<help::Action> drawn;
        for (const assetgen::HelpButton& b : buttons) {
            EXPECT_EQ(help::ReleaseAction(flavour.variant, b.x + b.w / 2, b.y + b.h / 2), b.action)
                << flavour.key << ": the button at " << b.x << "," << b.y;
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= flavour.width && b.y + b.h <= flavour.height)
                << flavour.key << ": the button at " << b.x << "," << b.y << " leaves the screen";
            drawn.insert(b.action);
        }
        for (const help::TouchArea& area : help::TouchAreas(flavour.variant, flavour.width, flavour.height))
            EXPECT_EQ(drawn.count(area.action), 1u) << flavour.key << ": no button for an action of its help";
        EXPECT_EQ(drawn.count(help::Action::CLOSE), 1u) << flavour.key;
        for (const char* file : {"Help_11.png", "00_Help_11.png", "Help_22.png"}) {
            SCOPED_TRACE(std::string(flavour.key) + "/" + file);
            const Picture picture = LoadRgba(root / "layouts" / flavour.key / file);
            ASSERT_TRUE(picture) << IMG_GetError();
            ASSERT_EQ(picture->h, flavour.height);
            ASSERT_EQ(picture->w % flavour.width, 0) << "pages side by side, each one screen wide";
            const int pages = picture->w / flavour.width;
            EXPECT_EQ(pages, 3);
            for (int page = 0; page < pages; ++page) {
                const int ox = page * flavour.width;
                // The page's own ground, just inside its border at the left edge's middle.
                const std::set<Uint32> ground = ColoursIn(*picture, SDL_Rect{ox + 4, flavour.height / 2, 1, 1});
                for (const assetgen::HelpButton& b : buttons) {
                    const SDL_Rect face{ox + b.x + 3, b.y + 3, b.w - 6, b.h - 6};
                    const std::set<Uint32> colours = ColoursIn(*picture, face);
                    EXPECT_GT(colours.size(), 2u) << "page " << page + 1 << ": nothing written on the button at " << b.x
                                                  << "," << b.y;
                    EXPECT_EQ(ColoursIn(*picture, SDL_Rect{face.x + face.w / 2, face.y + 1, 1, 1}) == ground, false)
                        << "page " << page + 1 << ": the button at " << b.x << "," << b.y << " is the page's ground";
                }
            }
        }
    }
}

// The screen saver's pages of every layout are its screen's size: a 1920-pixel strip on a smaller
// screen showed nothing ("Showing ScreenSaver", and no picture).
TEST_F(LayoutArtwork, EveryLayoutsScreenSaverIsPagesOfItsScreen)
{
    for (const station::FlavourDefaults& flavour : station::FlavourTable()) {
        for (const char* file : {"ScreenSaver.jpg", "ScreenSaver.png"}) {
            SCOPED_TRACE(std::string(flavour.key) + "/" + file);
            const Picture picture = LoadRgba(root / "layouts" / flavour.key / file);
            ASSERT_TRUE(picture) << IMG_GetError();
            EXPECT_EQ(picture->h, flavour.height);
            EXPECT_EQ(picture->w % flavour.width, 0);
            EXPECT_GE(picture->w / flavour.width, 2) << "pages to turn";
        }
    }
}

} // namespace
