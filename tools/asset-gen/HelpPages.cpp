// The help pictures' pages: what the demo help tells a player, page by page. The buttons that turn
// and close the pages are drawn by the writer where the layout's help takes their touches.
#include "HelpPages.h"

#include "AssetTable.h"

#include <algorithm>
#include <initializer_list>

namespace assetgen {

namespace {

// Builds a table row with the text of three help pages, and the rectangles for the buttons drawn
// on such pages. HelpPictures has Page join each title and its lines with line breaks, so an
// entry's first line is its title, and takes the frame count from the entries. HelpButtons starts
// from the touch areas of a layout variant and keeps their order and actions, changing the
// rectangle only where a close area is too large to be drawn as a button.
std::string Page(const std::string& title, std::initializer_list<const char*> lines)
{
    std::string page = title;
    for (const char* line : lines)
        page += std::string("\n") + line;
    return page;
}

} // namespace

std::vector<HelpButton> HelpButtons(int layoutVariant, int screenW, int screenH)
{
    std::vector<HelpButton> buttons;
    for (const help::TouchArea& area : help::TouchAreas(layoutVariant, screenW, screenH)) {
        // The areas' corners are inclusive, hence the + 1: x0 10 and x1 109 make a width of 100.
        HelpButton b{area.x0, area.y0, area.x1 - area.x0 + 1, area.y1 - area.y0 + 1, area.action};
        // A close area above a quarter of the screen gets a small button 30 pixels from the right
        // and bottom edges; only the drawing shrinks, not the touch area. On 1280 x 1024 the limit
        // is 327680 pixels, and the button is 300 x 85 at 950, 909.
        if (area.action == help::Action::CLOSE && b.w * b.h > screenW * screenH / 4) {
            b.w = std::min(300, screenW / 4);
            b.h = std::max(60, screenH / 12);
            b.x = screenW - b.w - 30;
            b.y = screenH - b.h - 30;
        }
        buttons.push_back(b);
    }
    return buttons;
}

Output HelpPictures(const std::string& path, int screenW, int screenH, int layoutVariant, bool doubleZero,
                    const std::string& note, uint32_t colour)
{
    // Added to each page's title; an empty note leaves the titles bare, without empty brackets.
    const std::string suffix = note.empty() ? "" : " (" + note + ")";
    Output o;
    o.kind = Kind::Help;
    o.path = path;
    o.w = screenW;
    o.h = screenH;
    o.layoutVariant = layoutVariant;
    o.doubleZero = doubleZero;
    o.colour = colour;
    // One entry per page, in display order. The two payout pages differ only in the opening line
    // about 0 and 00, so a change to the odds has to be made in both.
    o.text = {
        Page("HOW TO PLAY" + suffix,
             {"Choose a chip, then touch the cells of the board:",
              "each touch adds the chip's value to the bet there.",
              "The eraser chip takes the bet off a cell; CLEAR takes every bet off.",
              "REPEAT lays the last round's bets again (DOUBLE doubles those on the table).",
              "Bets are taken until NO MORE BETS; the winning number is then shown and paid."}),
        doubleZero ? Page("PAYOUTS" + suffix,
                          {"The wheel has 0 and 00: each is a number of its own.", "Straight up (one number): 35 to 1",
                           "Split (two numbers): 17 to 1", "Street (three numbers): 11 to 1",
                           "Corner (four numbers): 8 to 1", "Six line (six numbers): 5 to 1",
                           "Column or dozen (12 numbers): 2 to 1", "Red, black, even, odd, 1-18, 19-36: 1 to 1"})
                   : Page("PAYOUTS" + suffix,
                          {"Straight up (one number): 35 to 1", "Split (two numbers): 17 to 1",
                           "Street (three numbers): 11 to 1", "Corner (four numbers): 8 to 1",
                           "Six line (six numbers): 5 to 1", "Column or dozen (12 numbers): 2 to 1",
                           "Red, black, even, odd, 1-18, 19-36: 1 to 1"}),
        Page("CASH OUT AND LOCK" + suffix,
             {"CASH OUT (PAY) pays your credit out: OK pays, Cancel goes back to the game.",
              "LOCK, pressed twice, locks the station until the attendant comes.",
              "On a key deck: BLACK shows the next help page, RED the one before,",
              "HELP or CLEAR closes the help.", "Malfunction voids all plays and pays."}),
    };
    // Counted from the list, so a page added above needs no second change here.
    o.frames = static_cast<int>(o.text.size());
    return o;
}

} // namespace assetgen
