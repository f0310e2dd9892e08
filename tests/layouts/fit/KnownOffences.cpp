#include "KnownOffences.h"

namespace fittest {

namespace {

// A pattern with an optional "*" at its end (and "*" before the first "/" of a screen: any layout).
bool Matches(const std::string& pattern, const std::string& text)
{
    if (!pattern.empty() && pattern.back() == '*')
        return text.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == text;
}

bool ScreenMatches(const std::string& pattern, const std::string& screen)
{
    if (pattern.compare(0, 2, "*/") == 0) {
        const size_t slash = screen.find('/');
        return slash != std::string::npos && Matches(pattern.substr(2), screen.substr(slash + 1));
    }
    return Matches(pattern, screen);
}

} // namespace

const std::vector<Known>& KnownOffences()
{
    using screenfit::Kind;
    static const std::vector<Known> kKnown = {
        // ---- intended: what the layouts' own numbers place so, and a person still sees and reaches whole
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
        {"*/setup/statistics", "TSetupPanel/TStatisticsPanel/btnRepeat", Kind::Covered, false,
         "the round bar of win shares lies over the middle of the wheel picture (the picture is its ground); "
         "the picture around it and the Refresh button ask for the same refresh"},
        // ---- to be mended: the lock overlay, drawn after the message box, dims the lock's own message
        // (its title first) on the layouts whose overlay lies over the box.
        {"*/locked", "TMessageBox*", Kind::TextCovered, true,
         "the LOCKED overlay lies over the lock message's title and lines"},
        // ---- to be mended: the attendant panels as they stand. Each panel's entry takes any offence of
        // its own widgets (which ones a visit meets varies with what the station shows at the time:
        // a counter's message box, the layout's labels around); the text says what a person sees.
        {"*/menu", "TPanelMenu*", std::nullopt, true,
         "controls under other widgets (TStyleSlider/TStyleButton2, TStyleSlider/btnBlack, TStyleSlider/btnRed ...); cut by the panel (TStyleLabel, TStyleSlider, TStyleSlider/TStyleButton2 ...); off the screen (TStyleLabel, TStyleSlider, btn0 ...); texts cut (TStyleLabel, TStyleSlider/TStyleLabel, btn0 ...); texts over one another (TStyleLabel, TStyleSlider/TStyleLabel); captions too close in colour to their ground (btnClear)"},
        {"*/menu/lifetime", "TTotalsAllLog*", std::nullopt, true,
         "controls under other widgets (TDBGrid/TDBGridListBox); cut by the panel (TStyleSlider/TStyleLabel); off the screen (the panel); texts cut (TDBGrid/TDBGridListBox, TDBGrid/THeaderButton, TStyleLabel ...); captions too close in colour to their ground (btnBlack, btnRed)"},
        {"*/menu/payin", "TPanelMenu*", std::nullopt, true,
         "controls under other widgets (TCreditPanel/btn1st12, TCreditPanel/btnClear, TCreditPanel/btnRepeat); cut by the panel (TCreditPanel); off the screen (TCreditPanel); texts cut (TCreditPanel/btn1st12, TCreditPanel/btnClear, TCreditPanel/btnRepeat); texts over one another (TCreditPanel/TStyleLabel)"},
        {"*/menu/payout", "TPanelMenu*", std::nullopt, true,
         "controls under other widgets (TPayoutPanel/btnClear, TPayoutPanel/btnRepeat); cut by the panel (TPayoutPanel); off the screen (TPayoutPanel); texts cut (TPayoutPanel/btnClear, TPayoutPanel/btnRepeat)"},
        {"*/menu/periodic", "TPanelMenu*", std::nullopt, true,
         "controls under other widgets (TCountersPanel/btnClear, TCountersPanel/btnRepeat_PRESS1); cut by the panel (TCountersPanel, TCountersPanel/TStyleLabel); off the screen (TCountersPanel); texts cut (TCountersPanel/TStyleLabel, TCountersPanel/btnClear, TCountersPanel/btnRepeat_PRESS1)"},
        {"*/menu/platforms", "TOtherStationsPanel*", std::nullopt, true,
         "off the screen (the panel); texts cut (TStyleLabel, btn28, btn2nd12_PRESS1 ...); captions too close in colour to their ground (btn2nd12_PRESS1, btn2to1_1, btn31 ...)"},
        {"*/menu/power", "TPanelMenu*", std::nullopt, true,
         "controls under other widgets (TPowerMenuPanel/btnClear); cut by the panel (TPowerMenuPanel); off the screen (TPowerMenuPanel); texts cut (TPowerMenuPanel/btnClear)"},
        {"*/menu/setup", "TSetupPanel*", std::nullopt, true,
         "controls under other widgets (TMachineConfig/TStyleSlider/TStyleButton2); cut by the panel (TMachineConfig/TStyleLabel, TMachineConfig/TStyleSlider/TStyleLabel); off the screen (the panel); texts cut (TMachineConfig/TStyleLabel, TMachineConfig/TStyleSlider/TStyleLabel, TMachineConfig/btnClear ...); texts over one another (TMachineConfig/TStyleLabel); captions too close in colour to their ground (TMachineConfig/btnRepeat)"},
        {"*/pin", "TPinDialog*", std::nullopt, true,
         "off the screen (TStyleContainer, btnClear, btnRepeat); texts cut (btnClear, btnRepeat); texts over one another (btn6); captions too close in colour to their ground (btnPay)"},
        {"*/setup/game-control", "TSetupPanel*", std::nullopt, true,
         "off the screen (TCylinderControl, TCylinderControl/TTmpPanel); texts cut (TCylinderControl/TStyleListBox/TLBCell)"},
        {"*/setup/jackpot", "TSetupPanel*", std::nullopt, true,
         "controls under other widgets (TJackpotConfigPanel/TStyleSlider/TStyleButton2); cut by the panel (TJackpotConfigPanel/TStyleLabel, TJackpotConfigPanel/TStyleSlider/TStyleLabel); off the screen (TJackpotConfigPanel); texts cut (TJackpotConfigPanel/TStyleLabel, TJackpotConfigPanel/btn20_PRESS1, TJackpotConfigPanel/btn21_PRESS1 ...); captions too close in colour to their ground (TJackpotConfigPanel/btnJackpot1, TJackpotConfigPanel/btnJackpot2, TJackpotConfigPanel/btnRepeat ...)"},
        {"*/setup/keys", "TSetupPanel*", std::nullopt, true,
         "the selected key slot's caption too close in colour to its dark face (TKeyProgramm/btn36 on QUENDO)"},
        {"*/setup/machine", "TSetupPanel*", std::nullopt, true,
         "controls under other widgets (TMachineConfig/TStyleSlider/TStyleButton2); cut by the panel (TMachineConfig/TStyleSlider/TStyleLabel); off the screen (TMachineConfig); texts cut (TMachineConfig/TStyleLabel, TMachineConfig/TStyleSlider/TStyleLabel, TMachineConfig/btnClear ...); captions too close in colour to their ground (TMachineConfig/btnRepeat)"},
        {"*/setup/master", "TSetupPanel*", std::nullopt, true,
         "off the screen (TGPRSConfig); texts cut (TGPRSConfig/TStyleLabel, TGPRSConfig/btnLang, TGPRSConfig/btnRepeat); captions too close in colour to their ground (TGPRSConfig/btnRepeat)"},
        {"*/setup/playboard", "TSetupPanel*", std::nullopt, true,
         "controls under other widgets (TPlayBoardConfig/TStyleSlider/TStyleButton2, TPlayBoardConfig/TStyleSlider/btnBlack, TPlayBoardConfig/TStyleSlider/btnRed); cut by the panel (TPlayBoardConfig/TStyleSlider/TStyleLabel); off the screen (TPlayBoardConfig); texts cut (TPlayBoardConfig/TStyleLabel, TPlayBoardConfig/TStyleSlider/TStyleLabel, TPlayBoardConfig/btn13 ...); texts over one another (TPlayBoardConfig/TStyleLabel); texts hidden under a widget (TPlayBoardConfig/TStyleSlider/TStyleLabel); captions too close in colour to their ground (TPlayBoardConfig/btnBigSeries, TPlayBoardConfig/btnRepeat)"},
        {"*/setup/sas", "TSetupPanel*", std::nullopt, true,
         "controls under other widgets (TSASConfigPanel/TStyleSlider/TStyleButton2); cut by the panel (TSASConfigPanel/TStyleSlider/TStyleLabel); off the screen (TSASConfigPanel); texts cut (TSASConfigPanel/btn20, TSASConfigPanel/btn21, TSASConfigPanel/btn22 ...); captions too close in colour to their ground (TSASConfigPanel/btnRepeat)"},
    };
    return kKnown;
}

const Known* FindKnown(const std::string& screen, const screenfit::Offence& offence)
{
    for (const Known& known : KnownOffences())
        if ((!known.kind || *known.kind == offence.kind) && ScreenMatches(known.screen, screen) && Matches(known.widget, offence.widget))
            return &known;
    return nullptr;
}

} // namespace fittest
