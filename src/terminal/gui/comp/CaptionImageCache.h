#pragma once
// How the style widgets reach the localisation module "LangMessages1": found through the
// application, with the shared image cache (gcn::TImage) connected as its source of caption images,
// so that every widget that shows a caption image gets it through one connection.
namespace gcn {
class Image;
}
class ICaptionImageCache;
class TLangMessages;

namespace stylecomp {

// The image cache as a source of caption images (one for the process, like the cache).
ICaptionImageCache& CaptionImageCache();
// The application's "LangMessages1" with the image cache connected; null without either.
TLangMessages* FindLangMessages();
// Gives one reference of an image of the cache back (null: nothing). Where textures are freed:
// the draw thread, or under the application's GUI lock.
void ReleaseImage(gcn::Image* image);
// Takes one more reference of an image of the cache (null: nothing).
void AddImageRef(gcn::Image* image);

} // namespace stylecomp
