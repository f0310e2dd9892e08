#pragma once
// The master log console of the game control panel: a text console of the console library drawn
// into a surface of its own rectangle and shown through one streaming texture, which is updated
// only while the console slides or after new lines were printed; an unchanged console costs one
// texture copy per frame.
//
// Threads: Print and the show/hide calls on the main loop, draw on the draw thread; they take turns
// on the GUI lock (the console library also locks itself).
#include "gui/comp/TStyleContainer.h"

#include <string>

struct ConsoleInfo;
struct SDL_Surface;
struct SDL_Texture;

namespace machine {

class TTmpPanel : public TStyleContainer {
public:
    static constexpr int kLines = 100;

    // The rectangle is in the parent's coordinates, which are the screen's for the menu's panels.
    TTmpPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TTmpPanel() override;

    // The console over ConsoleFont.png in the resource folder; false (and the warning on standard
    // output) when it cannot be made. The panel then shows nothing.
    bool OpenConsole(const std::string& fontFile);
    void ShowConsole();
    void HideConsole();
    // One line of text as it stands ("%" is not a format), split at the console's line length.
    void Print(const std::string& text);
    ConsoleInfo* GetConsole() const { return mpConsole; }
    // Texture updates done, for tests and benchmarks.
    unsigned GetUpdates() const { return mUpdates; }

    void draw(gcn::Graphics* graphics) override;

    // The console's rectangle for a screen width: 1280, 1920 or any other.
    struct Rect {
        int x, y, w, h;
    };
    static Rect RectFor(int screenWidth);
    // The rectangle moved and cut so that it lies inside a panel of the given size and right of its
    // first `left` columns (where the panel keeps its buttons): a rectangle made for the screen would
    // otherwise run past the panel's and the screen's right edge, since the panel itself stands
    // away from the screen's left edge. What fits stays where it is.
    static Rect FitInto(const Rect& wanted, int panelWidth, int panelHeight, int left);

private:
    ConsoleInfo* mpConsole = nullptr;
    SDL_Surface* mpSurface = nullptr;
    SDL_Texture* mpTexture = nullptr;
    bool mDirty = true;
    unsigned mUpdates = 0;
};

} // namespace machine
