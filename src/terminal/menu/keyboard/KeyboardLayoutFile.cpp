/*
 * Turns the text of the keyboard layout XML into a plain LayoutDef and adapts its sizes to a
 * screen. ParseLayout walks the rows and their keys in file order, leaves the key elements to
 * ParseKey and stops at the first problem, which it returns as text. WidestRowEnd measures a
 * parsed layout, and FitToScreenWidth uses that measure to choose between an unchanged and a
 * scaled copy. No state is kept between calls.
 */
#include "menu/keyboard/KeyboardLayoutFile.h"

#include "fwk/base/TextUtils.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace keyboard {

namespace {

using Node = rapidxml::xml_node<>;

const char* LayoutAttribute(const Node* node, const char* name)
{
    const rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
    return attribute != nullptr ? attribute->value() : nullptr;
}

// A whole-number attribute like atoi; false when it is missing.
bool LayoutNumber(const Node* node, const char* name, int& value)
{
    // A missing attribute leaves value untouched, so callers store the default first. Text that is
    // not a number still counts as present and gives 0.
    const char* text = LayoutAttribute(node, name);
    if (text == nullptr)
        return false;
    value = std::atoi(text);
    return true;
}

std::string ParseKey(const Node* node, const LayoutDef& layout, size_t row, KeyDef& key)
{
    const char* name = LayoutAttribute(node, "name");
    const char* symbol = LayoutAttribute(node, "symbol");
    // With both missing, the name is the one reported. The message counts rows from 1, so row
    // index 0 reads as row 1.
    if (name == nullptr || symbol == nullptr)
        return "a key of row " + std::to_string(row + 1) + " has no " + (name == nullptr ? "name" : "symbol");
    key.name = name;
    key.symbol = symbol;
    if (const char* shift = LayoutAttribute(node, "shiftSymbol")) {
        key.hasShiftSymbol = true;
        key.shiftSymbol = shift;
    }
    if (const char* alt = LayoutAttribute(node, "altSymbol")) {
        key.hasAltSymbol = true;
        key.altSymbol = alt;
    }
    if (const char* align = LayoutAttribute(node, "align"))
        key.align = std::string(align) == "right" ? 1 : -1;
    key.width = layout.buttonWidth;
    LayoutNumber(node, "width", key.width);
    const char* letter = LayoutAttribute(node, "letter");
    key.letter = letter != nullptr && std::string(letter) == "true";
    const char* font = LayoutAttribute(node, "font");
    key.smallFont = font != nullptr && std::string(font) == "small";
    const char* colour = LayoutAttribute(node, "color");
    // An empty colour counts as no colour; one or two parts are an error, and parts after the
    // third are ignored.
    if (colour != nullptr && *colour != 0) {
        const std::vector<std::string> parts = MyUtils::Split(colour, ",");
        if (parts.size() < 3)
            return "key \"" + key.name + "\" has the colour \"" + colour + "\", not red, green and blue";
        for (size_t i = 0; i < 3; ++i)
            key.colour[i] = static_cast<uint8_t>(std::atoi(parts[i].c_str()));
        key.hasColour = true;
    }
    // Presence alone disables the key, whatever the value says.
    key.disabled = LayoutAttribute(node, "disabled") != nullptr;
    return {};
}

} // namespace

std::string ParseLayout(std::string text, LayoutDef& layout)
{
    // Clears what an earlier call left. After an error the layout may be partly filled, so use it
    // only when the result is empty.
    layout = LayoutDef{};
    // rapidxml parses zero-terminated text in place, and its nodes point into that text. The
    // by-value parameter is a private copy that outlives the document, while the layout keeps
    // std::string copies.
    text.push_back('\0');
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error& error) {
        return std::string("not well-formed XML (") + error.what() + ")";
    }
    const Node* root = document.first_node("keyboard");
    if (root == nullptr)
        return kNoRootElement;
    // The entries refer to fields of layout, so the loop below stores the numbers straight into
    // it.
    struct Required {
        const char* name;
        int& value;
    };
    const Required required[] = {
        {"buttonWidth", layout.buttonWidth},         {"buttonHeight", layout.buttonHeight},
        {"verticalSpacing", layout.verticalSpacing}, {"horizontalSpacing", layout.horizontalSpacing},
        {"fontLarge", layout.fontLarge},             {"fontSmall", layout.fontSmall},
        {"margin", layout.margin},
    };
    for (const Required& attribute : required)
        if (!LayoutNumber(root, attribute.name, attribute.value))
            return std::string("the keyboard element has no \"") + attribute.name + "\"";
    for (const Node* rowNode = root->first_node("row"); rowNode != nullptr; rowNode = rowNode->next_sibling("row")) {
        if (layout.rows.size() == LayoutDef::kMaxRows)
            return "more than " + std::to_string(LayoutDef::kMaxRows) + " rows";
        RowDef row;
        row.height = layout.buttonHeight;
        LayoutNumber(rowNode, "height", row.height);
        for (const Node* keyNode = rowNode->first_node("btn"); keyNode != nullptr;
             keyNode = keyNode->next_sibling("btn")) {
            KeyDef key;
            // The row is appended only after its keys, so the number of finished rows is the index
            // of this one.
            std::string problem = ParseKey(keyNode, layout, layout.rows.size(), key);
            if (!problem.empty())
                return problem;
            row.keys.push_back(std::move(key));
        }
        layout.rows.push_back(std::move(row));
    }
    return {};
}

int WidestRowEnd(const LayoutDef& layout)
{
    int widest = 0;
    for (const RowDef& row : layout.rows) {
        // With margin 10, gap 5 and three keys 60 wide this gives 20 + 3 * 65 = 215, the last gap
        // included. A layout without rows gives 0.
        int x = 2 * layout.margin;
        for (const KeyDef& key : row.keys)
            x += key.width + layout.horizontalSpacing;
        widest = std::max(widest, x);
    }
    return widest;
}

LayoutDef FitToScreenWidth(const LayoutDef& layout, int screenWidth)
{
    const int controlWidth = static_cast<int>(std::lround(1.4f * static_cast<float>(layout.buttonWidth)));
    const int rowsEnd = WidestRowEnd(layout);
    // With rows ending at 1000, buttonWidth 60 and margin 10, the control keys are 84 wide and
    // 1094 is the least screen width that passes unchanged. On a screen of 800 the share is 800 /
    // 1154, about 0.69: the extra 60 for the console key counts only once shrinking is needed.
    if (screenWidth <= 0 || rowsEnd + controlWidth + layout.margin <= screenWidth)
        return layout;
    // Everything below scales by the same share, rounded down, so the sum stays within the screen.
    const double share = static_cast<double>(screenWidth) /
                         static_cast<double>(rowsEnd + layout.buttonWidth + controlWidth + layout.margin);
    // A positive size never drops below 1, and zero or negative sizes stay as they are. At the
    // share above, 60 becomes 41.
    auto scaled = [share](int value) { return value > 0 ? std::max(1, static_cast<int>(value * share)) : value; };
    // Fonts round to the nearest size and stop at least, but never grow: with least 14 and that
    // share, 24 becomes 17, 16 becomes 14 and 10 stays 10.
    auto font = [share](int size, int least) {
        return std::min(size, std::max(least, static_cast<int>(std::lround(size * share))));
    };
    LayoutDef fitted = layout;
    fitted.buttonWidth = scaled(layout.buttonWidth);
    fitted.buttonHeight = scaled(layout.buttonHeight);
    fitted.verticalSpacing = scaled(layout.verticalSpacing);
    fitted.horizontalSpacing = scaled(layout.horizontalSpacing);
    fitted.margin = scaled(layout.margin);
    fitted.fontLarge = font(layout.fontLarge, kLeastLargeFont);
    fitted.fontSmall = font(layout.fontSmall, kLeastSmallFont);
    // Rows and keys got their own sizes during parsing, so scaling buttonWidth and buttonHeight
    // alone would not reach them.
    for (RowDef& row : fitted.rows) {
        row.height = scaled(row.height);
        for (KeyDef& key : row.keys)
            key.width = scaled(key.width);
    }
    return fitted;
}

} // namespace keyboard
