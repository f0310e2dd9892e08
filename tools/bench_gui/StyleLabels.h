#pragma once
// The style-widget screen of the widget benchmark (see StyleLabels.cpp). Draw thread: everything
// on the thread that owns the renderer.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace benchgui {

struct TextureCopy {
    SDL_Texture* texture;
    SDL_Rect source;
    SDL_Rect destination;
};

class StyleScreen {
public:
    StyleScreen();
    ~StyleScreen();
    StyleScreen(const StyleScreen&) = delete;
    StyleScreen& operator=(const StyleScreen&) = delete;

    // Builds the widgets and draws them once; false when the font does not open.
    bool Open(SDL_Renderer* renderer, int width, int height, const std::string& fontFile);
    // One frame through the widget tree.
    void DrawWidgets();
    // One frame with every label rendering its text again.
    void DrawWidgetsRenderingText();
    // The widgets' textures of one frame, copied directly.
    void DrawBare();
    size_t Copies() const { return mCopies.size(); }
    void Close();

private:
    struct Widgets;
    std::unique_ptr<Widgets> w;
    SDL_Renderer* mRenderer = nullptr;
    std::vector<TextureCopy> mCopies;
};

} // namespace benchgui
