#pragma once
// A font drawn from one pre-rendered page image, described by a ".fnt" file in the XML form of
// the BMFont description (a subset, plus a background colour of our own). Fonts are loaded once
// per file and kept in one process-wide list, which owns them until DeleteAll (registered with
// the application's destroy hooks when the first font is listed). Fonts are loaded, found and
// rendered on the GUI threads only (the draw thread, or the main loop's GUI logic under the
// application's GUI lock); the list takes no lock of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

class BitmapFont {
public:
    struct Kerning {
        int32_t second = 0;   // code point of the following character
        int32_t amount = 0;   // pixels added to the advance when it follows
    };
    struct Glyph {
        int32_t id = 0;   // the code point drawn
        int32_t x = 0, y = 0, width = 0, height = 0;   // its rectangle on the page
        int32_t xoffset = 0, yoffset = 0;   // where it is drawn from the pen and the line's top
        int32_t xadvance = 0;   // how far the pen moves after it
        std::vector<Kerning> kernings;
    };

    // Loads the description at path and its page image through renderer. Throws the XML parser's
    // parse error for a file that is not well-formed; otherwise never fails: what does not load
    // leaves the font partly or wholly empty, and such a font is not listed (see IsListed).
    BitmapFont(SDL_Renderer* renderer, const std::string& name, const std::string& path);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // The first listed font of exactly that name, or null.
    static BitmapFont* Find(const std::string& name);
    // Releases every listed font and empties the list (once at the end of the program).
    static void DeleteAll();
    // Whether the constructor entered this font in the list (which then owns it). A font that was
    // not listed belongs to whoever created it.
    bool IsListed() const { return mListed; }

    // The first glyph in file order for the code point, or null.
    const Glyph* FindChar(int32_t codePoint) const;

    // A new texture (the caller's) with the UTF-8 text drawn in this font, lines split at "\n"
    // and aligned by the horizontal part of the alignment code (left for codes outside 0-8); null
    // for an empty text. The sizes go to outWidth and outHeight where given (0 and 0 for an empty
    // text). Switches the renderer's target for the call and restores it: draw thread only.
    SDL_Texture* RenderText(SDL_Renderer* renderer, const std::string& text, int32_t* outWidth, int32_t* outHeight,
                            int32_t alignment) const;

    int32_t GetMaxGlyphHeight() const { return mMaxGlyphHeight; }
    int32_t GetMaxGlyphWidth() const { return mMaxGlyphWidth; }
    SDL_Texture* GetTexture() const;
    const std::string& GetName() const { return mName; }
    const std::string& GetPath() const { return mPath; }
    int32_t GetLineHeight() const { return mLineHeight; }
    int32_t GetBase() const { return mBase; }
    // Red in the lowest byte, then green, blue and alpha.
    uint32_t GetBackgroundColor() const;
    int32_t GetPaddingTop() const { return mPaddingTop; }
    int32_t GetPaddingLeft() const { return mPaddingLeft; }
    int32_t GetPaddingBottom() const { return mPaddingBottom; }
    int32_t GetPaddingRight() const { return mPaddingRight; }
    size_t GetGlyphCount() const { return mGlyphs ? mGlyphs->size() : 0; }

    // The code points of a UTF-8 text, -1 for each malformed piece: a byte that cannot begin a
    // sequence and a sequence broken by a byte that does not continue it are stepped over one
    // piece at a time, and nothing past the end of the text is read.
    static std::vector<int32_t> DecodeText(const std::string& text);

private:
    struct Page;   // the page texture, shared by every font object of one file
    using GlyphList = std::vector<std::unique_ptr<Glyph>>;

    void Load(SDL_Renderer* renderer);
    int32_t KerningAfter(const Glyph& glyph, const Glyph* next) const;

    std::shared_ptr<GlyphList> mGlyphs;
    std::shared_ptr<Page> mPage;
    std::string mName;
    std::string mPath;
    int32_t mMaxGlyphHeight = 0;
    int32_t mMaxGlyphWidth = 0;
    int32_t mBase = 0;
    int32_t mLineHeight = 0;
    int32_t mPaddingTop = 0;
    int32_t mPaddingBottom = 0;
    int32_t mPaddingLeft = 0;
    int32_t mPaddingRight = 0;
    uint8_t mBackground[4] = {0, 0, 0, 255};
    bool mListed = false;
};
