#pragma once
// The last-games viewer: the pictures a station saved of its last rounds (LastGamesFiles.h), one
// at a time, with the text entries stored in the picture and, with the Log toggle on, the log
// lines written during that round (the round log: the own station's, the wheels' and the
// database's, from the round's phase 20 to about 5 s after its phase 41).
//
// The bottom panel makes one for every layout in player mode, opened by "btnLastGame" for the own
// station: there only the picture and Exit are shown and only "btnClear" acts, so a player cannot
// page through earlier players' rounds. The operator menu's station overview makes one in full
// mode for any station, whose pictures lie in the sibling directory named after its address.
// "-10", "-1", "+1", "+10" step through the ring with wraparound ("btnEven", "btnRed", "btnBlack",
// "btnOdd"; RED and BLACK change roles on the OSKEL layout); "btnRepeat" is the Log toggle.
//
// The ring size and the newest slot are read with the writer's domains and default (4000); the
// viewer stores nothing. Other stations' files are outside input: at most 31 entries of at most
// 79 and 199 bytes are read, and a missing or unreadable picture shows "NoLastGame.png".
//
// Threads: built, shown and stepped in the GUI logic (main loop); drawn and its round-log refresh
// run on the draw thread; "SACloseBetsEnter" and "SACalculateWinsCreate" (queue 1) close it while
// credits are on the table. The pictures are decoded on the caller's thread and become textures
// on the draw thread.
#include "gui/comp/TMenuPanelBase.h"
#include "screen/panels/LastGamesFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TDBDataSet;
class TDBGrid;
class TStyleButton2;
class TStyleLabel;
class TStyleListBox;
class TStyleRadioButton;
struct SDL_Renderer;
struct SDL_Texture;
namespace gcn {
class SDLTrueTypeFont;
}

class TLastGamesPanel : public TMenuPanelBase {
public:
    static constexpr int kTextEntries = 31;
    static constexpr int kGridRowHeight = 15;

    // Without its fonts ("AppFontSlim.ttf", else "AppFont.ttf") it logs and uses the widgets' own.
    TLastGamesPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TLastGamesPanel() override;

    void SetStation(int number, const std::string& id);
    // Player mode for good: Exit centred in the bar, every other control hidden.
    void SetPlayerMode();
    bool IsPlayerMode() const { return mPlayerMode; }

    int Show() override;
    // Posts "ShowLadyWindow" when the viewer was visible, then fades out.
    int Hide() override;
    void action(const gcn::ActionEvent& event) override;
    void logic() override;
    void draw(gcn::Graphics* graphics) override;

    // The round-log query for the game (bound values; not run).
    void BuildLogQuery(int64_t gameId);
    // Loads the current slot's picture and entries (and the round log while the toggle is on).
    void LoadCurrentGame();

    // Ring steps: one older, one newer, ten newer (index, position) for a ring of that size.
    static std::pair<int, int> StepOlder(int index, int position, int ring);
    static std::pair<int, int> StepNewer(int index, int position, int ring);
    static std::pair<int, int> StepTenNewer(int index, int position, int ring);

    // Draw thread: the loaded picture becomes the texture drawn (done by draw).
    void TakePendingPicture(SDL_Renderer* renderer);

    // ---- what tests look at ---------------------------------------------------------------------
    int GetCurrentIndex() const { return mIndex; }
    int GetPosition() const { return mPosition; }
    int GetRingSize() const { return mRingSize; }
    int64_t GetGameId() const { return mGameId; }
    const std::string& GetDirectory() const { return mDirectory; }
    bool HasPicture() const { return mHasPicture; }
    TStyleListBox* GetInfoList() const { return mpList.get(); }
    TDBGrid* GetLogGrid() const { return mpGrid.get(); }
    TDBDataSet* GetLogData() const { return mpLogData.get(); }
    TStyleRadioButton* GetLogToggle() const { return mpLogToggle; }
    TPanelBase* GetBar() const { return mpBar.get(); }
    // "-10", "-1", "+1", "+10", "Older", "Newer" in this order.
    std::vector<gcn::Widget*> GetNavigation() const;
    TStyleButton2* GetExitButton() const { return mpExit; }
    int GetLadyWindowPosts() const { return mLadyPosts; }

private:
    void HideIfBetsPlaced();
    void RefreshLog();
    void MakeBar();
    void PlaceList(int entries);

    std::unique_ptr<gcn::SDLTrueTypeFont> mpFont;
    std::unique_ptr<TDBDataSet> mpLogData;
    std::unique_ptr<TDBGrid> mpGrid;
    std::unique_ptr<TStyleListBox> mpList;
    std::unique_ptr<TPanelBase> mpBar;
    TStyleButton2* mpTenOlder = nullptr;
    TStyleButton2* mpOneOlder = nullptr;
    TStyleButton2* mpExit = nullptr;
    TStyleButton2* mpOneNewer = nullptr;
    TStyleButton2* mpTenNewer = nullptr;
    TStyleButton2* mpPanelExit = nullptr;
    TStyleRadioButton* mpLogToggle = nullptr;
    TStyleLabel* mpOlderLabel = nullptr;
    TStyleLabel* mpNewerLabel = nullptr;
    TStyleLabel* mpStationLabel = nullptr;

    int mStationNumber = 1;
    std::string mStationId;
    std::string mDirectory;
    int mIndex = 0;
    int mRingSize = lastgames::kDefaultRingSize;
    int mPosition = lastgames::kDefaultRingSize;
    int64_t mGameId = 0;
    bool mPlayerMode = false;
    bool mHasPicture = false;
    bool mOskel = false;
    int mLadyPosts = 0;

    lastgames::SurfacePtr mpPending;   // decoded, not yet a texture
    bool mPendingChanged = false;
    SDL_Texture* mpPicture = nullptr;
    SDL_Texture* mpNoPicture = nullptr;
};
