#pragma once
// The on-screen keyboard as it stands in this build: a strip as wide as the screen, parked below
// its bottom edge, whose keys come from "KeyboardLayout.xml" in the resource directory (root
// element "keyboard" with the key and row sizes, "row" elements, "btn" elements with a name, a
// symbol and an optional width). Each key shows its symbol; sliding the keyboard in and sending
// key events come with the menu's setup panels.
//
// Threads: built and drawn on the draw thread.
#include "app/MenuLayer.h"
#include "gui/comp/TStyleContainer.h"

#include <memory>
#include <string>
#include <vector>

class TStyleLabel;

class TKeyboard : public TStyleContainer, public station::IOnScreenKeyboard {
public:
    struct Key {
        std::string name;     // "KeyboardBtn" + the name is the key's id
        std::string symbol;
        int row = 0;
        int x = 0, y = 0, width = 0, height = 0;   // in the keyboard
    };
    static constexpr int kMaxRows = 6;

    TKeyboard(gcn::Container* parent, int x, int y, int width, int height);
    ~TKeyboard() override;

    gcn::Widget& Widget() override { return *this; }
    // Reads the layout file of the resource directory; prints "WARNING: Could not find keyboard
    // layout XML!" when it has no keyboard element.
    void LoadLayout() override;
    // The same from a file.
    bool LoadLayoutFile(const std::string& path);

    const std::vector<Key>& GetKeys() const { return mKeys; }
    // The height the keys need (rows, gaps and margins).
    int GetLayoutHeight() const { return mLayoutHeight; }

private:
    std::vector<Key> mKeys;
    std::vector<std::unique_ptr<TStyleLabel>> mKeyLabels;
    int mLayoutHeight = 0;
};
