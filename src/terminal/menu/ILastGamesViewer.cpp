/*
 * Keeps one replaceable factory for the process and makes viewers through it.
 */
#include "menu/ILastGamesViewer.h"

#include <utility>

namespace lastgames {

namespace {
Factory& Installed()
{
    // Built on first use, so it exists however early SetFactory runs.
    static Factory factory;
    return factory;
}
} // namespace

void SetFactory(Factory factory) { Installed() = std::move(factory); }

std::unique_ptr<ILastGamesViewer> Make(gcn::Container* parent, int x, int y, int w, int h)
{
    return Installed() ? Installed()(parent, x, y, w, h) : nullptr;
}

} // namespace lastgames
