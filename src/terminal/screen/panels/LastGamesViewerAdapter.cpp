/*
 * Wraps a TLastGamesPanel in the ILastGamesViewer interface, so that the menu can open it without
 * knowing the panel class. Installing only registers a factory; a panel comes into being when that
 * factory is called.
 */
#include "screen/panels/LastGamesViewerAdapter.h"

#include "menu/ILastGamesViewer.h"
#include "screen/panels/TLastGamesPanel.h"

#include <memory>

namespace {

// Owns the panel, so the pointer from ViewerWidget is valid only while this viewer lives.
class LastGamesViewer : public ILastGamesViewer {
public:
    LastGamesViewer(gcn::Container* parent, int x, int y, int w, int h)
        : mPanel(std::make_unique<TLastGamesPanel>(parent, x, y, w, h))
    {
    }
    void SetStation(int number, const std::string& instanceId) override { mPanel->SetStation(number, instanceId); }
    void ShowViewer() override { mPanel->Show(); }
    void HideViewer() override { mPanel->SetVisible(false); }
    bool IsViewerShown() const override { return mPanel->isVisible(); }
    gcn::Widget* ViewerWidget() const override { return mPanel.get(); }

private:
    std::unique_ptr<TLastGamesPanel> mPanel;
};

} // namespace

namespace screenpanels {

void InstallLastGamesViewer()
{
    // The lambda captures nothing and may be called repeatedly; the caller owns the viewer it
    // gets.
    lastgames::SetFactory([](gcn::Container* parent, int x, int y, int w, int h) -> std::unique_ptr<ILastGamesViewer> {
        return std::make_unique<LastGamesViewer>(parent, x, y, w, h);
    });
}

} // namespace screenpanels
