/*
 * Paints a framed field with two axes and walks the data set to add a bar and a label for each
 * row. Scale and BarWidth derive the geometry from the widget's size, and draw combines them with
 * the field values. The walk moves the data set's own cursor, so it starts at First and runs under
 * the data set's lock.
 */
#include "gui/comp/TDBBarGraph.h"

#include "db/TDBDataSet.h"
#include "gui/comp/FramedField.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/color.hpp>
#include <guichan/exception.hpp>
#include <guichan/graphics.hpp>

#include <cstdlib>

TDBBarGraph::TDBBarGraph(TDBDataSet* dataSet, gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr), mpDataSet(dataSet)
{
    setTabInEnabled(false);
    setTabOutEnabled(false);
    setFocusable(false);
}

int TDBBarGraph::Refresh()
{
    if (mpDataSet != nullptr) {
        mpDataSet->Close();
        mpDataSet->Open();
    }
    return 0;
}

int TDBBarGraph::Scale() const
{
    // 30 pixels are kept below the bars and 20 above. A height of 350 gives base 320 and (320 -
    // 20) / 100 = 3 pixels per unit; the fallback of 100 applies when no room is left.
    const int base = getHeight() - 30;
    return base - 20 > 0 ? (base - 20) / 100 : 100;
}

int TDBBarGraph::BarWidth(int64_t rows) const
{
    const int span = (getWidth() - 20) - 30;
    // A width of 450 leaves a span of 400, so 8 rows get 50 pixels each. The row test also
    // prevents a division by zero for an empty data set.
    return rows >= 1 && span >= 1 ? static_cast<int>(span / rows) : 10;
}

void TDBBarGraph::draw(gcn::Graphics* graphics)
{
    const int w = getWidth();
    const int h = getHeight();
    stylecomp::FillField(graphics, w, h, kFieldColour);
    drawChildren(graphics);
    stylecomp::DrawFieldFrame(graphics, w, h);
    graphics->drawLine(20, 20, 20, h - 10);
    graphics->drawLine(10, h - 20, w - 20, h - 20);
    // A data set being loaded (its rows replaced on the database thread) is not walked.
    if (mpDataSet == nullptr || mpDataSet->IsLoading())
        return;

    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    // Only this kind of graphics can be asked for its font beforehand; with another kind the text
    // is tried and the exception below covers a missing font.
    const bool canWrite = textures == nullptr || textures->getFont() != nullptr;
    const int base = h - 30;
    const int topMargin = 20;
    const int scale = Scale();
    // Taken before the count, so that the bar width and the walk belong to the same rows.
    ScopedLock lock(mpDataSet);
    const int barWidth = BarWidth(mpDataSet->RecordCount());
    int x = 30;
    int index = 0;
    mpDataSet->First();
    while (!mpDataSet->IsAtEnd()) {
        const std::string valueText = mpDataSet->FieldAsString(mpDataSet->FieldByName(mValueField), false);
        // Text "45000" becomes 45.0, which at scale 3 is a bar of 135 pixels; text without a
        // leading number counts as 0.
        const double v = static_cast<double>(std::strtol(valueText.c_str(), nullptr, 10)) / 1000.0;
        const double height = scale * v;
        graphics->setColor(gcn::Color(kBarColour));
        graphics->fillRectangle(
            gcn::Rectangle(x, static_cast<int>(base - height), barWidth, static_cast<int>(height)));
        graphics->setColor(gcn::Color(kInnerColour));
        graphics->fillRectangle(gcn::Rectangle(x + 2, static_cast<int>(base - height + 2.0), barWidth - 4,
                                               static_cast<int>(height) - 4));
        const std::string label = mpDataSet->FieldAsString(mpDataSet->FieldByName(mLabelField), false);
        if (canWrite && !label.empty()) {
            graphics->setColor(gcn::Color(0, 0, 0));
            // At height 350 the even rows write at y = (320 - 20) / 2 = 150 and the odd ones at
            // 160.
            const int y = ((base - topMargin) >> 1) + (index % 2 == 0 ? 0 : 10);
            try {
                graphics->drawText(label, x + 8, y, gcn::Graphics::CENTER);
            } catch (const gcn::Exception&) {
                // No font in the drawing context: the bars without their labels.
            }
        }
        x += barWidth;
        ++index;
        if (mpDataSet->Next() == 0)
            break;
    }
}
