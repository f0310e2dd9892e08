/*
 * Builds a keyboard of labels from an XML layout. LoadLayoutFile parses the file, takes the root's
 * sizes as defaults, then lays the rows out downwards and the keys to the right. mKeys holds the
 * geometry and mKeyLabels the widgets; both are filled in step, so one index means the same key in
 * both. A failed load leaves the former keys in place.
 */
#include "menu/TKeyboard.h"

#include "fwk/base/TLogManager.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/TStyleLabel.h"

#include <guichan/graphics.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Decimal like the C library's atoi: leading digits count, anything else reads as 0.
int Number(const rapidxml::xml_node<>* node, const char* name, int fallback)
{
    // The fallback serves a missing attribute only; one that is present but not a number gives 0.
    const rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
    return attribute != nullptr ? std::atoi(attribute->value()) : fallback;
}

std::string Text(const rapidxml::xml_node<>* node, const char* name)
{
    const rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
    return attribute != nullptr ? attribute->value() : std::string();
}

} // namespace

TKeyboard::TKeyboard(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setBaseColor(gcn::Color(0x20, 0x20, 0x20));
    setBackgroundColor(gcn::Color(0x20, 0x20, 0x28));
    setOpaque(true);
}

TKeyboard::~TKeyboard() = default;

void TKeyboard::LoadLayout() { LoadLayoutFile(MyUtils::GetResourcePath() + "KeyboardLayout.xml"); }

bool TKeyboard::LoadLayoutFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // rapidxml parses in place, so it needs a writable, zero-terminated buffer that outlives the
    // document.
    text.push_back('\0');
    rapidxml::xml_document<> document;
    const rapidxml::xml_node<>* root = nullptr;
    try {
        document.parse<0>(text.data());
        root = document.first_node("keyboard");
    } catch (const rapidxml::parse_error& error) {
        Logf(LOG_WARN, 0, "Keyboard layout %s: %s", path.c_str(), error.what());
    }
    if (root == nullptr) {
        std::printf("WARNING: Could not find keyboard layout XML!\n");
        return false;
    }
    const int keyWidth = Number(root, "buttonWidth", 0);
    const int keyHeight = Number(root, "buttonHeight", 0);
    const int vertical = Number(root, "verticalSpacing", 0);
    const int horizontal = Number(root, "horizontalSpacing", 0);
    const int margin = Number(root, "margin", 0);

    mKeys.clear();
    // The container keeps bare pointers to the labels, so they are taken out before clear()
    // destroys them.
    for (auto& label : mKeyLabels)
        remove(label.get());
    mKeyLabels.clear();
    int y = margin;
    int row = 0;
    for (const rapidxml::xml_node<>* r = root->first_node("row"); r != nullptr && row < kMaxRows;
         r = r->next_sibling("row"), ++row) {
        const int height = Number(r, "height", keyHeight);
        int x = margin;
        for (const rapidxml::xml_node<>* b = r->first_node("btn"); b != nullptr; b = b->next_sibling("btn")) {
            Key key{Text(b, "name"), Text(b, "symbol"), row, x, y, Number(b, "width", keyWidth), height};
            // With margin 10, width 50 and spacing 5 the keys start at 10, 65 and 120.
            x += key.width + horizontal;
            auto label = std::make_unique<TStyleLabel>(key.symbol, gcn::Color(255, 255, 255));
            label->setDimension(gcn::Rectangle(key.x, key.y, key.width, key.height));
            label->setAlignment(gcn::Graphics::CENTER);
            label->setBackgroundColor(gcn::Color(0x48, 0x48, 0x58));
            label->setVisible(true);
            add(label.get());
            mKeyLabels.push_back(std::move(label));
            // The key is moved last, because the label is built from its fields.
            mKeys.push_back(std::move(key));
        }
        y += height + vertical;
    }
    // The loop adds a gap after the last row too, so one comes off: margin 10, two rows of 50 and
    // gap 5 leave y at 120 and give 125.
    mLayoutHeight = y - (row > 0 ? vertical : 0) + margin;
    return true;
}
