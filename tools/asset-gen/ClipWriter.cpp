// The generator's films: MPEG-4 video pictures without sound, in MP4 (the jackpot film) or in
// an MPEG transport stream (the camera simulator's clip, which plays on when repeated). Every
// picture is the row's colour with a bright band moving across it, so a viewer sees it play.
#include "Writers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// WriteClip takes the container from the file's extension, opens one MPEG-4 stream in it and
// repeats one round per picture: paint the frame, send it to the encoder, let Drain move the
// finished packets to the file. Film holds the library objects for the whole run, so an early
// return releases them too. The header has to come before the first packet, and the encoder has to
// be flushed before the trailer.
constexpr int kFilmFps = 25;

// Y, U and V of an 0xRRGGBBAA colour (video range).
void YuvOf(uint32_t colour, uint8_t& y, uint8_t& u, uint8_t& v)
{
    // Alpha is ignored. The casts below cut off the fraction: pure red 0xff0000ff gives Y 81, U 90
    // and V 239 (from 239.99).
    const double r = (colour >> 24) & 0xff, g = (colour >> 16) & 0xff, b = (colour >> 8) & 0xff;
    y = static_cast<uint8_t>(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256);
    u = static_cast<uint8_t>(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256);
    v = static_cast<uint8_t>(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256);
}

struct Film {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Runs after a failure at any step, so members may still be null; the av free calls accept
    // that. The stream belongs to the format context and goes with it, while the opened file has
    // to be closed separately, before the context that points to it.
    ~Film()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    // Any nonzero result ends the loop, usually because the encoder wants another picture or,
    // after the flush, has reached its end.
    bool Drain(std::string& error)
    {
        while (avcodec_receive_packet(codec, packet) == 0) {
            // The encoder counts in 1/25 s, but the muxer may choose its own unit when the header
            // is written: at MPEG-TS's 1/90000 s, picture 1 becomes 3600.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) {
                error = "film not written";
                return false;
            }
        }
        return true;
    }
};

} // namespace

bool WriteClip(const Output& row, const fs::path& file, std::string& error)
{
    Film f;
    const bool stream = file.extension() == ".ts";
    if (avformat_alloc_output_context2(&f.format, nullptr, stream ? "mpegts" : "mp4", file.c_str()) < 0) {
        error = "no film container";
        return false;
    }
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    f.codec = encoder != nullptr ? avcodec_alloc_context3(encoder) : nullptr;
    if (f.codec == nullptr) {
        error = "no MPEG-4 encoder";
        return false;
    }
    f.stream = avformat_new_stream(f.format, nullptr);
    f.codec->width = row.w;
    f.codec->height = row.h;
    f.codec->time_base = AVRational{1, kFilmFps};
    f.codec->framerate = AVRational{kFilmFps, 1};
    f.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    f.codec->gop_size = kFilmFps;
    f.codec->bit_rate = 400000;
    // MP4 keeps the codec's headers in the container instead of the stream; the flag only works if
    // set before the encoder is opened.
    if (f.format->oformat->flags & AVFMT_GLOBALHEADER)
        f.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(f.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(f.stream->codecpar, f.codec) < 0) {
        error = "MPEG-4 encoder not opened";
        return false;
    }
    f.stream->time_base = f.codec->time_base;
    f.stream->avg_frame_rate = f.codec->framerate;
    if (avio_open(&f.format->pb, file.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(f.format, nullptr) < 0) {
        error = "cannot write " + file.string();
        return false;
    }
    f.frame = av_frame_alloc();
    f.packet = av_packet_alloc();
    f.frame->format = f.codec->pix_fmt;
    f.frame->width = row.w;
    f.frame->height = row.h;
    if (av_frame_get_buffer(f.frame, 0) < 0) {
        error = "no picture buffer";
        return false;
    }
    uint8_t y = 0, u = 0, v = 0;
    YuvOf(row.colour, y, u, v);
    const int band = std::max(2, row.w / 8);
    for (int i = 0; i < row.frames; ++i) {
        // The encoder may still refer to the last picture's buffer; this gives the frame a buffer
        // of its own before it is painted over.
        av_frame_make_writable(f.frame);
        // With a width of 320 the band is 40 wide and its left edge runs from 0 to 280, ending
        // flush with the right side in the last picture. The max keeps a film of one picture from
        // dividing by zero.
        const int left = (row.w - band) * i / std::max(1, row.frames - 1);
        for (int line = 0; line < row.h; ++line) {
            uint8_t* luma = f.frame->data[0] + line * f.frame->linesize[0];
            std::fill_n(luma, row.w, y);
            std::fill_n(luma + left, band, uint8_t{235});
        }
        // 4:2:0 colour planes have half the width and height, rounded up for odd sizes.
        for (int plane = 1; plane < 3; ++plane)
            for (int line = 0; line < (row.h + 1) / 2; ++line)
                std::fill_n(f.frame->data[plane] + line * f.frame->linesize[plane], (row.w + 1) / 2,
                            plane == 1 ? u : v);
        f.frame->pts = i;
        if (avcodec_send_frame(f.codec, f.frame) < 0) {
            error = "picture not encoded";
            return false;
        }
        if (!f.Drain(error))
            return false;
    }
    // A null frame tells the encoder that no more pictures follow, so that the next Drain gets the
    // packets it held back.
    avcodec_send_frame(f.codec, nullptr);
    if (!f.Drain(error))
        return false;
    // MP4 gets its index here; without it players cannot open the film.
    if (av_write_trailer(f.format) < 0) {
        error = "film not finished";
        return false;
    }
    return true;
}

} // namespace assetgen
