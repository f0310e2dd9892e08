#pragma once
// A gesture record that counts its deletions, for the reference-count tests (run them under ASan:
// a second release of a deleted record is a use after free).
#include "gui/TouchGesture.h"

namespace guitest {

class CountedGesture : public TouchGesture {
public:
    explicit CountedGesture(int& deletions) : mDeletions(deletions) {}

protected:
    ~CountedGesture() override { ++mDeletions; }

private:
    int& mDeletions;
};

} // namespace guitest
