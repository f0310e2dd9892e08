#pragma once
// The loading screen: a full-window component with "Loading.png" centred on it and a one-line
// status text in the lower quarter that follows the newest log line while the station starts.
// Draw thread only.
#include "gui/TGuiComponent.h"

#include <string>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

class TTerminalLoader : public TGuiComponent {
public:
    TTerminalLoader(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name);
    ~TTerminalLoader() override;

    void Draw() override;
    // Copies the newest log line into the status text while following the log; no fade.
    void Update() override;

    void SetText(const std::string& text);
    std::string GetText() const;
    void SetFollowLog(int follow) { mFollowLog = follow; }
    int GetFollowLog() const { return mFollowLog; }
    bool HasPicture() const { return mpTexture != nullptr; }

private:
    class StatusText;
    TTF_Font* mpFont = nullptr;      // owned: closed with the loader
    StatusText* mpStatusLabel = nullptr;   // a child: owned through the child list
    int mFollowLog = 0;
};
