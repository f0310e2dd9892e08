/*
 * Keeps a table of layout offences that are accepted as intended, each with its reason, and looks
 * up whether an offence found on a screen is among them. FindKnown walks the table that
 * KnownOffences builds and tests the kind, the screen, the widget and, where an entry gives one, a
 * piece of the offence's detail text. The two pattern helpers decide how widely an entry reaches,
 * so a change in them widens or narrows many entries at once. The table is the only state; it is
 * built on first use and stays constant afterwards.
 */
#include "KnownOffences.h"

namespace fittest {

namespace {

// A pattern with an optional "*" at its end (and "*" before the first "/" of a screen: any layout).
bool Matches(const std::string& pattern, const std::string& text)
{
    if (!pattern.empty() && pattern.back() == '*')
        return text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    // Without a star at the end the whole text must be equal, case included; a star elsewhere in
    // the pattern counts as an ordinary character here.
    return pattern == text;
}

bool ScreenMatches(const std::string& pattern, const std::string& screen)
{
    // The slash is part of this test so that the bare pattern "*" doesn't enter the branch; it
    // falls through to Matches and takes in every screen.
    if (pattern.compare(0, 2, "*/") == 0) {
        const size_t slash = screen.find('/');
        return slash != std::string::npos && Matches(pattern.substr(2), screen.substr(slash + 1));
    }
    return Matches(pattern, screen);
}

} // namespace

// The reference is to a static vector, so it and pointers to its elements stay good for later
// calls; FindKnown relies on this when it hands out an entry's address.
const std::vector<Known>& KnownOffences()
{
    using screenfit::Kind;
    // A row starts with the screen pattern, the widget pattern and the kind; a last string after
    // the reason, where present, narrows the row to offences whose detail contains it. With
    // "reaches btnJackpotHistory" a covered button is accepted only while that text stands in the
    // detail; covered with another detail, it finds no match in that row. Keep new patterns as
    // tight as the case allows, since a broad one also takes in later offences of the same kind.
    static const std::vector<Known> kKnown = {
        // ---- intended: what the layouts' own numbers place so, and a person still sees and reaches whole
        {"PALVIN/*", "plVersion*", Kind::TinyText, false,
         "the station's version, for a technician, on the malfunction notice's line: its whole text (with the "
         "build's date) in the 278 pixels between the notice and the first chip only in letters of 6 or 7 "
         "pixels; the same version reads on the attendant's main menu, at its line's full height",
         "shrunk to fit"},
        {"PALVIN2/*", "TBottomPanelPALVIN2/btnHelp", Kind::OutsideScreen, false,
         "the help button's picture hangs 3 pixels over the top left corner; the button shows and answers whole"},
        {"KORVA/*", "TBottomPanelKORVA/gold_frame", Kind::Covered, false,
         "the gold pot's frame is a picture; the jackpot history's touch area lies over both pots so that a touch "
         "on a pot opens its history"},
        {"KORVA/*", "TBottomPanelKORVA/silver_frame", Kind::Covered, false,
         "the silver pot's frame is a picture under the jackpot history's touch area (as the gold one)"},
        {"KORVA/*", "TBottomPanelKORVA/TStyleButton2", Kind::Covered, false,
         "the lucky number's frame is an inactive button, a picture under the lucky number's own picture"},
        {"QUENDO/*", "TBottomPanelQUENDO/TPanelBase", Kind::OutsideScreen, false,
         "the jackpot display's picture starts 22 pixels above the screen; that strip is empty, the pots show whole"},
        {"QUENDO/*", "TBottomPanelQUENDO/btnJackpotHistory", Kind::OutsideScreen, false,
         "the jackpot history's touch area covers the display's picture from its top, above the screen as it"},
        {"QUENDO/*", "TBottomPanelQUENDO/btnChip*", Kind::OutsideScreen, false,
         "the chips' squares of 145 reach 5 pixels below the screen; the discs (108) in their middle show whole"},
        {"QUENDO/*", "TBottomPanelQUENDO/TStyleGlyphLabel", Kind::TextOverText, false,
         "the money of one credit stands in the lower half of the denomination button, under the button's word: the "
         "button's caption picture spans the whole button"},
        {"QUENDO/*", "TBottomPanelQUENDO/TStyleButton2 \"*", Kind::Covered, false,
         "the lucky number (the panel's one unnamed button with a caption, the number) is an inactive button under "
         "the jackpot history's touch area, which covers the display"},
        {"QUENDO/jackpot-idle", "TBottomPanelQUENDO/TStyleButton2", Kind::Covered, false,
         "with no lucky number announced the lucky number's place is empty: an inactive button with no caption "
         "and no picture, under the jackpot history's touch area",
         "reaches btnJackpotHistory"},
        {"QUENDO/jackpot-idle", "TBottomPanelQUENDO/TStyleButton2", Kind::Unseen, false,
         "with no lucky number announced the lucky number's place shows nothing (a question mark only when the "
         "station is set to show one); it is no control, an inactive button without an action"},
        {"TREVIX/*", "TBottomPanelTREVIX/TStyleButton2*", Kind::Covered, false,
         "the lucky number and the mark beside the pot in play are inactive buttons without an action inside the "
         "jackpot box; the jackpot history's touch area lies over the whole box so that a touch on it opens the "
         "history",
         "reaches btnJackpotHistory"},
        {"PALVIN2/*", "TBottomPanelPALVIN2/TStyleButton2*", Kind::Covered, false,
         "the lucky number and the level marks beside the pots are inactive buttons without an action inside the "
         "jackpot area; the jackpot history's touch area covers the area below its top 20 pixels (the minimum "
         "bet's line) so that a touch on it opens the history",
         "reaches btnJackpotHistory"},
        {"*/statistics", "TBottomPanelKORVA/TStatisticsFrame_KORVA/btnRepeat", Kind::Covered, false,
         "the statistics window's wheel picture is the ground of the round bar of how often each number came, which "
         "lies over its middle; a touch on the picture around the bar closes the window, as a touch anywhere on it "
         "does",
         "reaches TStyleCircleBar"},
        {"*/statistics", "TBottomPanelQUENDO/TStatisticsFrame_QUENDO/TStyleButton2*", Kind::Covered, false,
         "the statistics window's ground and its HOT and COLD titles are inactive buttons without an action under "
         "the close area over the whole screen: a touch anywhere closes the window, as its prompt says",
         "reaches btnCloseStatistics"},
        {"*/statistics", "TBottomPanelQUENDO/TStatisticsFrame_QUENDO/btnCloseStatistics", Kind::Covered, false,
         "the statistics window's close spots over its prompt and at its left lie under the close area over the "
         "whole screen, which closes it as they do",
         "reaches btnCloseStatistics"},
        {"*/statistics", "TBottomPanelPALVIN2/TStatisticsFrame_PALVIN2/btnRepeat", Kind::Covered, false,
         "the statistics window's wheel picture, an inactive button without an action, is the ground of the round bar "
         "of how often each number came, which lies over its middle",
         "reaches TStyleCircleBar"},
        // The pop-up box by the last touch shows one line: its first and third rows stay empty and lie
        // outside its box (a text in them would be named as cut).
        {"*/popup/*", "TPopupMessageBox/TLBCell", Kind::CutByContainer, false,
         "the pop-up by the last touch tells one line in its middle row; the empty rows above and below it lie "
         "beyond its 40-pixel box and show nothing"},
        {"*/setup/statistics", "TSetupPanel/TStatisticsPanel/btnRepeat", Kind::Covered, false,
         "the round bar of win shares lies over the middle of the wheel picture (the picture is its ground); "
         "the picture around it and the Refresh button ask for the same refresh"},
        {"*/menu/platforms/general", "TOtherStationsPanel/TEventLogPanel/TDBGrid/TDBGridListBox", Kind::TextCut, false,
         "the event log's message column: a long line (a lock's reason, a message box's three lines) is cut at the "
         "grid's right edge; the selected row's message reads whole on the lines under the grid"},
        {"*/menu/platforms/params", "TOtherStationsPanel/TParamLogPanel/TDBGrid/TDBGridListBox", Kind::TextCut, false,
         "the parameter log's message column: a long line is cut at the grid's right edge; the selected row's "
         "message reads whole under the grid, as the event log's does"},
        {"*/menu/platforms/attendant", "TOtherStationsPanel/TOperatorLog/TDBGrid/TDBGridListBox", Kind::TextCut, false,
         "the operator activity log's message column: a long line is cut at the grid's right edge; the selected "
         "row's message reads whole under the grid, as the event log's does"},
        {"*/menu/platforms/image-log", "TLastGamesPanel/TStyleLabel \"Older\"", Kind::TextOverText, false,
         "the Image Log's viewer lies over the whole screen on its own black ground; the station overview's LOGS "
         "buttons under it do not show (the check does not see that ground painted)"},
        // A slider's thumb lets a touch through to its slider, which moves and drags the thumb: a touch on
        // the thumb reaches the slider by design.
        {"*/menu", "TPanelMenu/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "the language selector's thumb: a touch on it reaches the selector; the arrows beside it change the "
         "language"},
        {"*", "TSetupPanel/TMachineConfig/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "a selector's thumb: a touch on it reaches its selector, which moves it"},
        {"*", "TSetupPanel/TPlayBoardConfig/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "a selector's thumb: a touch on it reaches its selector, which moves it"},
        {"*", "TSetupPanel/TMachineConfig/TCoinsConfig/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "a selector's thumb: a touch on it reaches its selector, which moves it"},
        {"*", "TSetupPanel/TJackpotConfigPanel/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "a selector's thumb: a touch on it reaches its selector, which moves it"},
        {"*", "TSetupPanel/TSASConfigPanel/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "a selector's thumb: a touch on it reaches its selector, which moves it"},
        {"*", "TSetupPanel/TGameConfig/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "a selector's thumb: a touch on it reaches its selector, which moves it"},
        {"*", "TSetupPanel/TPlayBoardConfig/TStakeSetup/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "a selector's thumb: a touch on it reaches its selector, which moves it"},
        {"*", "TSetupPanel/TJackpotConfigPanel/TJackpotSetup/TStyleSlider/TStyleButton2", Kind::Covered, false,
         "a selector's thumb: a touch on it reaches its selector, which moves it"},
    };
    return kKnown;
}

// Returns the first entry in table order that fits, so where two rows could match, the upper one
// supplies the reason. The caller gets a pointer into the table and must not delete it.
const Known* FindKnown(const std::string& screen, const screenfit::Offence& offence)
{
    // The loop variable has to be a reference: its address is returned, and a copy would be gone
    // by then. An entry without a kind would fit every kind. The detail is searched as a plain
    // substring, not as a pattern, and the null test before it is needed because find() must not
    // be given a null pointer.
    for (const Known& known : KnownOffences())
        if ((!known.kind || *known.kind == offence.kind) && ScreenMatches(known.screen, screen) &&
            Matches(known.widget, offence.widget) &&
            (known.detail == nullptr || offence.detail.find(known.detail) != std::string::npos))
            return &known;
    // Null means that no entry covers the offence, so callers must test the result before reading
    // a reason from it.
    return nullptr;
}

} // namespace fittest
