#pragma once
// The rows of a data set as a bar chart: one bar per row, its height from a value field (the
// field's leading integer, in thousandths, times a scale that fits 100 units into the plot's
// height) and a label from a label field, staggered on two lines so neighbours do not overlap.
// A grey field with a black frame and two black axes; no data set, or one still loading, draws only
// those. The labels use the font the drawing context holds (the graph has none of its own).
//
// Threads: drawing on the draw thread and Refresh on the main loop, both under the GUI lock; the
// data set's own lock is held while the rows are walked.
#include "gui/comp/TStyleContainer.h"

#include <string>

class TDBDataSet;

class TDBBarGraph : public TStyleContainer {
public:
    static constexpr unsigned kFieldColour = 0xA3A3A3;
    static constexpr unsigned kBarColour = 0xFFFFFF;
    static constexpr unsigned kInnerColour = 0xA3FFA3;

    TDBBarGraph(TDBDataSet* dataSet, gcn::Container* parent, int x, int y, int width, int height);

    void SetLabelField(const std::string& name) { mLabelField = name; }
    void SetValueField(const std::string& name) { mValueField = name; }
    // The data set's query again (closed, then opened and waited for); 0.
    int Refresh();

    // The plot's geometry for the current size and row count.
    int Scale() const;
    int BarWidth(int64_t rows) const;

    void draw(gcn::Graphics* graphics) override;

private:
    TDBDataSet* mpDataSet;
    std::string mLabelField;
    std::string mValueField;
};
