/*
 * Loads a bitmap font from an XML description with its page picture and renders text with it into
 * new textures. The constructor runs Load, which either shares the data of a listed font with the
 * same path or parses the file and lists the new font. Find searches that list by name, and
 * DeleteAll empties it from an application destroy hook. RenderText decodes the text to code
 * points, looks up their glyphs, measures the lines and then copies the glyphs from the page.
 */
#include "gui/font/BitmapFont.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/Utf8.h"
#include "fwk/util/ImageCache.h"
#include "fwk/util/SysUtils.h"
#include "gui/AssetFiles.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>

using wsfwk_sdl2::TCanvas;

namespace {

// Created on first use, so it is ready whenever the first font is built. The pointers in it are
// deleted by DeleteAll, so a font that is listed at that point has to come from new.
std::vector<BitmapFont*>& Fonts()
{
    static std::vector<BitmapFont*> fonts;
    return fonts;
}

// Whether the release of the listed fonts waits among the application's destroy hooks.
bool gDeleteAllHooked = false;

// Accepts a null node, so an absent element reads like an element without attributes. The returned
// text lives in the parse buffer and ends with it.
const char* Attribute(const rapidxml::xml_node<>* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    const rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
    return attribute != nullptr ? attribute->value() : nullptr;
}

int32_t IntAttribute(const rapidxml::xml_node<>* node, const char* name)
{
    return assetfiles::ReadInt(Attribute(node, name));
}

} // namespace

// The page texture. A renderer frees its textures when it is destroyed, so a page whose renderer is
// gone (the window was closed before the fonts were released) is only forgotten.
struct BitmapFont::Page {
    SDL_Texture* texture = nullptr;
    SDL_Renderer* renderer = nullptr;
    ~Page()
    {
        if (texture != nullptr && renderer != nullptr && renderer == wsfwk_sdl2::TAppGuiModule::SharedRenderer())
            TCanvas::DestroyTexture(texture);
    }
};

BitmapFont::BitmapFont(SDL_Renderer* renderer, const std::string& name, const std::string& path)
    : mName(name), mPath(path)
{
    Load(renderer);
}

BitmapFont::~BitmapFont()
{
    // A listed font deleted by someone else must not stay behind in the list.
    if (mListed) {
        auto& fonts = Fonts();
        fonts.erase(std::remove(fonts.begin(), fonts.end(), this), fonts.end());
    }
}

// Fills the font from mPath. The early returns leave it without glyphs, so FindChar then gives
// null. Only a font that reads its file through to the glyphs is listed; one that shares another's
// data is not, and stays with whoever created it.
void BitmapFont::Load(SDL_Renderer* renderer)
{
    if (!MyUtils::FileExists(mPath, true, false))
        return;
    for (const BitmapFont* loaded : Fonts()) {
        if (loaded->mPath != mPath)
            continue;
        // The same file again: the page and the glyphs are shared, not read twice.
        mPage = loaded->mPage;
        mGlyphs = loaded->mGlyphs;
        mMaxGlyphHeight = loaded->mMaxGlyphHeight;
        mMaxGlyphWidth = loaded->mMaxGlyphWidth;
        mBase = loaded->mBase;
        mLineHeight = loaded->mLineHeight;
        mPaddingTop = loaded->mPaddingTop;
        mPaddingBottom = loaded->mPaddingBottom;
        mPaddingLeft = loaded->mPaddingLeft;
        mPaddingRight = loaded->mPaddingRight;
        std::copy(std::begin(loaded->mBackground), std::end(loaded->mBackground), std::begin(mBackground));
        return;
    }

    // The parser works inside this buffer and its nodes point into it. Declared before the
    // document, it also outlives it.
    std::vector<char> text;
    if (!assetfiles::ReadWholeFile(mPath, text))
        return;
    rapidxml::xml_document<> document;
    document.parse<0>(text.data());   // a parse error leaves the constructor
    const rapidxml::xml_node<>* font = document.first_node("font");
    if (font == nullptr)
        return;

    const rapidxml::xml_node<>* info = font->first_node("info");
    assetfiles::ReadFourFields(Attribute(info, "padding"), mPaddingTop, mPaddingRight, mPaddingBottom, mPaddingLeft);
    if (const char* colour = Attribute(info, "backgroundColor")) {
        // Starts from the present background, so a field that is not filled in keeps its value.
        // The cast below keeps the low eight bits of each number.
        int32_t rgba[4] = {mBackground[0], mBackground[1], mBackground[2], mBackground[3]};
        assetfiles::ReadFourFields(colour, rgba[0], rgba[1], rgba[2], rgba[3]);
        for (int i = 0; i < 4; ++i)
            mBackground[i] = static_cast<uint8_t>(rgba[i]);
    }
    const rapidxml::xml_node<>* common = font->first_node("common");
    mLineHeight = IntAttribute(common, "lineHeight");
    mBase = IntAttribute(common, "base");

    const rapidxml::xml_node<>* pages = font->first_node("pages");
    // Only the first page is read, and every glyph rectangle refers to that one picture.
    const rapidxml::xml_node<>* page = pages != nullptr ? pages->first_node("page") : nullptr;
    const char* file = Attribute(page, "file");
    if (file == nullptr)
        file = Attribute(page, "pack");
    // The page object exists even without a picture. Text can then still be measured, but
    // RenderText copies no glyphs.
    mPage = std::make_shared<Page>();
    if (file != nullptr) {
        if (auto picture = assetfiles::PictureBeside(mPath, file, "BitmapFont")) {
            mPage->texture = MyUtils::LoadTexture(renderer, *picture);
            mPage->renderer = renderer;
        }
    }

    const rapidxml::xml_node<>* chars = font->first_node("chars");
    if (chars == nullptr)
        return;
    auto glyphs = std::make_shared<GlyphList>();
    for (const rapidxml::xml_node<>* c = chars->first_node("char"); c != nullptr; c = c->next_sibling("char")) {
        // Glyphs are allocated one by one, so pointers from FindChar stay valid while the list
        // grows.
        auto glyph = std::make_unique<Glyph>();
        glyph->id = IntAttribute(c, "id");
        glyph->x = IntAttribute(c, "x");
        glyph->y = IntAttribute(c, "y");
        glyph->width = IntAttribute(c, "width");
        glyph->height = IntAttribute(c, "height");
        glyph->xoffset = IntAttribute(c, "xoffset");
        glyph->yoffset = IntAttribute(c, "yoffset");
        glyph->xadvance = IntAttribute(c, "xadvance");
        mMaxGlyphHeight = std::max(mMaxGlyphHeight, glyph->height);
        mMaxGlyphWidth = std::max(mMaxGlyphWidth, glyph->width);
        glyphs->push_back(std::move(glyph));
    }
    // Has to be set before the kernings are read, because FindChar searches mGlyphs. Pairs whose
    // first character has no glyph are dropped.
    mGlyphs = glyphs;
    if (const rapidxml::xml_node<>* kernings = font->first_node("kernings")) {
        for (const rapidxml::xml_node<>* k = kernings->first_node("kerning"); k != nullptr;
             k = k->next_sibling("kerning")) {
            // Found through the const lookup; the list is still this font's alone here.
            auto* glyph = const_cast<Glyph*>(FindChar(IntAttribute(k, "first")));
            if (glyph != nullptr)
                glyph->kernings.push_back({IntAttribute(k, "second"), IntAttribute(k, "amount")});
        }
    }

    // Listing comes after the parsing: if that throws, the destructor does not run and could not
    // take the pointer out again.
    Fonts().push_back(this);
    mListed = true;
    // One hook serves all listed fonts. DeleteAll clears the flag, so a font loaded later
    // registers a new one.
    if (!gDeleteAllHooked) {
        gDeleteAllHooked = true;
        wsfwk_sdl2::TApplication::AddDestroyHook([] { BitmapFont::DeleteAll(); });
    }
}

// Returns the first listed font of that name, or null. Fonts that share another's data are not
// found here.
BitmapFont* BitmapFont::Find(const std::string& name)
{
    for (BitmapFont* font : Fonts())
        if (font->mName == name)
            return font;
    return nullptr;
}

void BitmapFont::DeleteAll()
{
    std::vector<BitmapFont*> fonts;
    // The list is emptied before the deletions because each destructor erases its font from
    // Fonts(), which would upset a loop running over that same list.
    fonts.swap(Fonts());
    for (BitmapFont* font : fonts)
        delete font;
    gDeleteAllHooked = false;
}

// A linear search in which the first glyph wins if an id occurs twice. The pointer belongs to the
// shared glyph list.
const BitmapFont::Glyph* BitmapFont::FindChar(int32_t codePoint) const
{
    if (!mGlyphs)
        return nullptr;
    for (const auto& glyph : *mGlyphs)
        if (glyph->id == codePoint)
            return glyph.get();
    return nullptr;
}

SDL_Texture* BitmapFont::GetTexture() const { return mPage ? mPage->texture : nullptr; }

uint32_t BitmapFont::GetBackgroundColor() const
{
    // Packs the first component into the lowest byte: 1, 2, 3, 4 gives 0x04030201.
    return static_cast<uint32_t>(mBackground[0]) | static_cast<uint32_t>(mBackground[1]) << 8 |
           static_cast<uint32_t>(mBackground[2]) << 16 | static_cast<uint32_t>(mBackground[3]) << 24;
}

// Yields one entry per character and -1 per malformed piece. If the decoder takes E2 as the start
// of three bytes, the bytes 41 E2 82 42 give 41, -1, 42: the piece ends before the 42, which is
// then read as a character of its own.
std::vector<int32_t> BitmapFont::DecodeText(const std::string& text)
{
    std::vector<int32_t> codePoints;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* next = p;
        const int32_t decoded = MyUtils::Utf8Decode(p, &next);
        const ptrdiff_t length = next - p;
        if (length <= 0) {
            // A byte that cannot begin a sequence: one step over it.
            codePoints.push_back(-1);
            ++p;
            continue;
        }
        // The continuation bytes must be there and be continuation bytes; a sequence cut short by
        // the end of the text or by another character is one malformed piece up to that point.
        ptrdiff_t k = 1;
        while (k < length && p + k < end && (static_cast<unsigned char>(p[k]) & 0xC0) == 0x80)
            ++k;
        if (k < length) {
            codePoints.push_back(-1);
            p += k;
            continue;
        }
        codePoints.push_back(decoded);
        p = next;
    }
    return codePoints;
}

// Extra distance between a glyph and its right neighbour, 0 when there is no neighbour or no
// matching pair.
int32_t BitmapFont::KerningAfter(const Glyph& glyph, const Glyph* next) const
{
    if (next == nullptr || next->id <= 0)
        return 0;
    for (const Kerning& k : glyph.kernings)
        if (k.second == next->id)
            return k.amount;
    return 0;
}

// Returns a new texture to which nothing here keeps a reference, so releasing it falls to the
// caller. Empty text gives null with both sizes 0. The sizes are written before the texture is
// created, so they also hold the measured size when the creation fails.
SDL_Texture* BitmapFont::RenderText(SDL_Renderer* renderer, const std::string& text, int32_t* outWidth,
                                    int32_t* outHeight, int32_t alignment) const
{
    if (outWidth != nullptr)
        *outWidth = 0;
    if (outHeight != nullptr)
        *outHeight = 0;
    if (text.empty())
        return nullptr;

    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const std::vector<int32_t> codePoints = DecodeText(text);
    // Runs parallel to codePoints, with null for newlines, malformed pieces and characters the
    // font lacks. The loops below rely on equal indices.
    std::vector<const Glyph*> glyphs(codePoints.size(), nullptr);
    for (size_t i = 0; i < codePoints.size(); ++i)
        if (codePoints[i] != '\n' && codePoints[i] >= 0)   // a malformed piece has no glyph
            glyphs[i] = FindChar(codePoints[i]);

    // Line widths: inside a run of glyphs each counts with its advance, the last with its width.
    std::vector<int32_t> widths(static_cast<size_t>(lines), 0);
    int32_t textHeight = mLineHeight;
    size_t line = 0;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        if (codePoints[i] == '\n') {
            ++line;
            continue;
        }
        const Glyph* g = glyphs[i];
        if (g == nullptr)
            continue;
        int32_t add = g->width;
        // Replaces the width counted for the previous glyph by its advance. With widths 8 and 7
        // and a first advance of 10, the sum is 8 + (7 + 10 - 8) = 17. A newline has no glyph, so
        // a line takes nothing over from the one above.
        if (i > 0 && glyphs[i - 1] != nullptr)
            add += glyphs[i - 1]->xadvance - glyphs[i - 1]->width;
        add += KerningAfter(*g, i + 1 < glyphs.size() ? glyphs[i + 1] : nullptr);
        // The lines were counted from raw bytes, while this index advances on decoded code points,
        // so it is checked.
        if (line < widths.size())
            widths[line] += add;
        // A glyph reaching below the line height enlarges the texture. With line height 20 and a
        // glyph 24 high at offset 2, three lines need 26 + 40 = 66.
        textHeight = std::max(textHeight, g->height + std::max(0, g->yoffset));
    }
    const int32_t widest = *std::max_element(widths.begin(), widths.end());
    const int32_t textureWidth = widest + 5;
    const int32_t textureHeight = textHeight + mLineHeight * (lines - 1);
    if (outWidth != nullptr)
        *outWidth = textureWidth;
    if (outHeight != nullptr)
        *outHeight = textureHeight;
    if (textureWidth <= 0 || textureHeight <= 0)
        return nullptr;

    SDL_Texture* texture = wsfwk_sdl2::TAppGuiModule::CreateTargetTexture(
        nullptr, textureWidth, textureHeight, 0, mBackground[0], mBackground[1], mBackground[2]);
    if (texture == nullptr)
        return nullptr;

    // Alignments 0 to 8 are read as a grid of three columns, and only the column counts: 0, 3 and
    // 6 are left, 1, 4 and 7 centred, 2, 5 and 8 right. Other values mean left.
    const int column = alignment >= 0 && alignment <= 8 ? alignment % 3 : 0;
    std::vector<int32_t> offsets(widths.size(), 0);
    // The offsets are taken from the full texture width, including the 5 extra pixels. If the
    // widest line is 95, a line of 60 starts at 20 when centred and at 40 on the right.
    for (size_t l = 0; l < widths.size(); ++l) {
        if (column == 1)
            offsets[l] = static_cast<int32_t>(std::lround((textureWidth - widths[l]) / 2.0));
        else if (column == 2)
            offsets[l] = textureWidth - widths[l];
    }

    // From here until the target is restored there must be no return, or the caller's later
    // drawing would go into this texture.
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
    TCanvas::SetTarget(renderer, texture);
    SDL_Texture* page = GetTexture();
    int32_t x = offsets[0];
    int32_t y = 0;
    line = 0;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        if (codePoints[i] == '\n') {
            ++line;
            // A newline puts the pen at the start offset of the next line, as each line is aligned
            // by itself.
            x = line < offsets.size() ? offsets[line] : 0;
            y += mLineHeight;
            continue;
        }
        const Glyph* g = glyphs[i];
        if (g == nullptr)
            continue;
        if (page != nullptr) {
            SDL_Rect from{g->x, g->y, g->width, g->height};
            SDL_Rect to{x + g->xoffset + mPaddingLeft, y + g->yoffset + mPaddingTop, g->width, g->height};
            TCanvas::Copy(renderer, page, &from, &to);
        }
        // The pen moves on even when there is no page to copy from, by the advance plus the
        // kerning towards the next glyph.
        x += g->xadvance + KerningAfter(*g, i + 1 < glyphs.size() ? glyphs[i + 1] : nullptr);
    }
    TCanvas::SetTarget(renderer, previousTarget);
    return texture;
}
