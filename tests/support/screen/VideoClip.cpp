/*
 * Encodes flat-coloured pictures, and silence on request, into a container file with FFmpeg.
 * WriteClip sets up the muxer and encoders, writes the header, then feeds one picture at a time
 * followed by the sound that reaches its end. Each frame sent is followed by a Drain, which moves
 * finished packets from the encoder to the file. After the last picture the encoders are flushed
 * and the trailer written. ClipWriter holds the FFmpeg objects, so an early return releases them
 * too.
 */
#include "support/screen/VideoClip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

#include <unistd.h>

namespace videotest {

// Values run from 30 to 210 in steps of 20 and repeat after ten frames: frame 0 gives 30, frame 9
// gives 210, frame 10 gives 30 again. Frames ten apart therefore look the same.
int LumaOf(int frame) { return 30 + (frame * 20) % 200; }

namespace {

// The two streams belong to the format context and go with it, which is why the destructor doesn't
// free them. Pointers still null after an early return are harmless there.
struct ClipWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVPacket* packet = av_packet_alloc();
    ~ClipWriter()
    {
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        if (format != nullptr) {
            // The output file must be closed while the context that holds its handle still exists.
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    std::string Drain(AVCodecContext* context, AVStream* stream)
    {
        // An encoder may give no packet or several for one frame. The loop ends when it wants more
        // input or, after a flush, has nothing left.
        while (avcodec_receive_packet(context, packet) == 0) {
            // Encoder ticks become stream ticks, since the muxer may replace the stream's time
            // base when it writes the header. With 1/25 and 1/12800, timestamp 3 becomes 1536.
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return "write failed";
        }
        return {};
    }
};

} // namespace

std::string WriteClip(const std::string& path, const ClipFormat& clipFormat)
{
    ClipWriter w;
    if (avformat_alloc_output_context2(&w.format, nullptr,
                                       !clipFormat.container.empty() ? clipFormat.container.c_str() : clipFormat.mjpeg ? "avi" : "mp4",
                                       path.c_str()) < 0)
        return "no output format";
    const AVCodec* codec = avcodec_find_encoder(clipFormat.mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (codec == nullptr)
        return "no video encoder";
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(codec);
    w.video->width = clipFormat.width;
    w.video->height = clipFormat.height;
    w.video->time_base = AVRational{1, clipFormat.fps};
    w.video->framerate = AVRational{clipFormat.fps, 1};
    // chroma422 has an effect only together with mjpeg; MPEG-4 video stays 4:2:0.
    w.video->pix_fmt = !clipFormat.mjpeg ? AV_PIX_FMT_YUV420P : clipFormat.chroma422 ? AV_PIX_FMT_YUVJ422P : AV_PIX_FMT_YUVJ420P;
    w.video->gop_size = 5;
    // Containers such as MP4 keep the codec headers once, outside the packets. The encoder has to
    // know this before it is opened.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, codec, nullptr) < 0)
        return "video encoder not opened";
    // Copied after opening, because the encoder fills in its extradata there.
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;
    w.videoStream->avg_frame_rate = w.video->framerate;
    w.videoStream->r_frame_rate = w.video->framerate;
    if (clipFormat.withSound) {
        const AVCodec* audio = avcodec_find_encoder(clipFormat.mjpeg ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_AAC);
        if (audio == nullptr)
            return "no sound encoder";
        w.soundStream = avformat_new_stream(w.format, nullptr);
        w.sound = avcodec_alloc_context3(audio);
        w.sound->sample_rate = 48000;
        // Takes the first format the encoder lists, so the sample buffers below must cope with
        // both planar and interleaved layouts.
        w.sound->sample_fmt = audio->sample_fmts ? audio->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&w.sound->ch_layout, 2);
        w.sound->time_base = AVRational{1, 48000};
        if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
            w.sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(w.sound, audio, nullptr) < 0)
            return "sound encoder not opened";
        avcodec_parameters_from_context(w.soundStream->codecpar, w.sound);
        w.soundStream->time_base = w.sound->time_base;
    }
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return "file not opened";
    // Both streams have to exist by now, as the header describes them.
    if (avformat_write_header(w.format, nullptr) < 0)
        return "header not written";
    AVFrame* frame = av_frame_alloc();
    frame->format = w.video->pix_fmt;
    frame->width = clipFormat.width;
    frame->height = clipFormat.height;
    av_frame_get_buffer(frame, 0);
    AVFrame* samples = nullptr;
    // Counted in samples, so it is also the timestamp in units of 1/48000 s. At 25 fps picture 0
    // needs sound up to sample 1920: two frames of 1024 bring it to 2048, and picture 1 continues
    // from there to 4096.
    int64_t samplePts = 0;
    if (w.sound != nullptr) {
        samples = av_frame_alloc();
        samples->format = w.sound->sample_fmt;
        // PCM encoders report a frame size of 0, meaning any length will do.
        samples->nb_samples = w.sound->frame_size > 0 ? w.sound->frame_size : 1024;
        av_channel_layout_copy(&samples->ch_layout, &w.sound->ch_layout);
        samples->sample_rate = 48000;
        av_frame_get_buffer(samples, 0);
    }
    std::string failed;
    for (int i = 0; i < clipFormat.frames && failed.empty(); ++i) {
        // The encoder may still hold a reference to the previous picture; this gives the frame its
        // own buffer before it is overwritten.
        av_frame_make_writable(frame);
        for (int y = 0; y < clipFormat.height; ++y)
            std::fill_n(frame->data[0] + y * frame->linesize[0], clipFormat.width, static_cast<uint8_t>(LumaOf(i)));
        // 4:2:0 halves the colour rows, rounding up: 48 rows give 24, 49 give 25. 4:2:2 keeps them
        // all. Both halve the width.
        const int chromaRows = clipFormat.mjpeg && clipFormat.chroma422 ? clipFormat.height : (clipFormat.height + 1) / 2;
        for (int plane = 1; plane < 3; ++plane) {
            for (int y = 0; y < chromaRows; ++y)
                std::fill_n(frame->data[plane] + y * frame->linesize[plane], (clipFormat.width + 1) / 2,
                            static_cast<uint8_t>(plane == 1 ? clipFormat.u : clipFormat.v));
        }
        frame->pts = i;
        if (avcodec_send_frame(w.video, frame) < 0)
            failed = "video not encoded";
        else
            failed = w.Drain(w.video, w.videoStream);
        // Sound up to the time of this picture.
        while (samples != nullptr && failed.empty() && samplePts * clipFormat.fps < int64_t{48000} * (i + 1)) {
            av_frame_make_writable(samples);
            // Zero bytes are silence in signed and float formats. Planar audio has one pointer per
            // channel, each plane linesize[0] bytes long; interleaved audio has just the first.
            for (int c = 0; c < AV_NUM_DATA_POINTERS && samples->data[c] != nullptr; ++c)
                std::fill_n(samples->data[c], samples->linesize[0], uint8_t{0});
            samples->pts = samplePts;
            samplePts += samples->nb_samples;
            if (avcodec_send_frame(w.sound, samples) < 0)
                failed = "sound not encoded";
            else
                failed = w.Drain(w.sound, w.soundStream);
        }
    }
    // A null frame starts the flush, which releases packets the encoder has held back.
    avcodec_send_frame(w.video, nullptr);
    if (failed.empty())
        failed = w.Drain(w.video, w.videoStream);
    if (w.sound != nullptr) {
        avcodec_send_frame(w.sound, nullptr);
        if (failed.empty())
            failed = w.Drain(w.sound, w.soundStream);
    }
    av_frame_free(&frame);
    av_frame_free(&samples);
    // Skipped after a failure, so the first message is the one returned. It has to precede the
    // closing of the file in ClipWriter's destructor.
    if (failed.empty() && av_write_trailer(w.format) < 0)
        failed = "trailer not written";
    return failed;
}

// A length beyond the file's end would extend it with zero bytes.
bool TruncateFile(const std::string& path, long bytes) { return truncate(path.c_str(), bytes) == 0; }

} // namespace videotest
