#pragma once
// The player's cash-out pop-up the layouts' bottom panels put on their parent.
//
// Threads: the draw thread (the panels are built there).
#include <memory>

namespace gcn {
class Container;
}
class TPayoutPanel;

namespace layoutparts {

// The pop-up on parent at the rectangle, hidden, with the panels' shared pay-panel background. Without
// its font the screen runs on without it: null, logged with the layout's name (the cash-out button
// then opens nothing).
std::unique_ptr<TPayoutPanel> MakeCashOutPanel(gcn::Container* parent, int x, int y, int width, int height,
                                               const char* layout);

} // namespace layoutparts
