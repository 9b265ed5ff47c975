// The JPEG reader's pure half, on libjpeg(-turbo).
//
// libjpeg reports errors by calling error_exit, which by default ends the program. Ours
// formats the message and longjmps back to the phase that started the work. The two phase
// functions that call setjmp hold only plain locals and own nothing, so jumping out of
// libjpeg skips no destructor; the decompressor is destroyed by DecodeJpeg on every path.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <new>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "textures/TextureDecode.h"

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->text);
    std::longjmp(errors->jump, 1);
}

// Warnings (corrupt but decodable data) would go to standard error; the picture still loads,
// as libjpeg intends, so they are dropped.
void DropMessage(j_common_ptr) {}

// Called by libjpeg between input passes; a progressive file may hold any number of scans,
// each costing a pass over the whole coefficient buffer.
void LimitScans(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= MaxJpegScans) return;
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->manager.msg_code = 0;  // the text below is the cause, not libjpeg's last message
    std::snprintf(errors->text, sizeof errors->text, "Too many progressive scans (over %d)",
                  MaxJpegScans);
    std::longjmp(errors->jump, 1);
}

struct Decompressor {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
};

// Sets libjpeg up on the bytes and reads the header. False: errors.text says why.
bool ReadJpegHeader(Decompressor& jpeg, std::span<const uint8_t> bytes) {
    jpeg.info.err = jpeg_std_error(&jpeg.errors.manager);
    jpeg.errors.manager.error_exit = JumpOnError;
    jpeg.errors.manager.output_message = DropMessage;
    if (setjmp(jpeg.errors.jump)) return false;
    jpeg_create_decompress(&jpeg.info);
    jpeg.info.mem->max_memory_to_use = MaxJpegWorkingMemory;
    jpeg.progress.progress_monitor = LimitScans;
    jpeg.info.progress = &jpeg.progress;
    jpeg_mem_src(&jpeg.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&jpeg.info, TRUE) != JPEG_HEADER_OK) return false;
    jpeg.info.out_color_space = JCS_EXT_RGBA;  // alpha 255; greyscale comes out grey
    return true;
}

// Starts decompressing: for a progressive file this reads every scan, within the limits on
// scans and working memory. False: errors.text says why.
bool StartJpegDecompress(Decompressor& jpeg) {
    if (setjmp(jpeg.errors.jump)) {
        if (jpeg.errors.manager.msg_code == JERR_NO_BACKING_STORE)
            std::snprintf(jpeg.errors.text, sizeof jpeg.errors.text,
                          "Image needs more than %ld MB of working memory",
                          MaxJpegWorkingMemory >> 20);
        return false;
    }
    jpeg_start_decompress(&jpeg.info);
    return true;
}

// Decodes the picture, each row straight into its place in the bottom-up buffer.
// False: errors.text says why.
bool ReadJpegPixels(Decompressor& jpeg, JSAMPROW* bottomUpRows) {
    if (setjmp(jpeg.errors.jump)) return false;
    const JDIMENSION height = jpeg.info.output_height;
    while (jpeg.info.output_scanline < height) {
        const JDIMENSION done = jpeg.info.output_scanline;
        jpeg_read_scanlines(&jpeg.info, bottomUpRows + done, height - done);
    }
    jpeg_finish_decompress(&jpeg.info);
    return true;
}

// The fewest bytes that can code the picture. Huffman coding spends at least one bit on every
// block's DC code, and a sequential scan one more on its end of block; the smallest component
// bounds it, as a scan may leave a component out. A shorter file lacks most of its picture:
// libjpeg would fill that with grey at the whole picture's cost, so a few hundred bytes could
// claim a gigabyte. Arithmetic coding has no such floor.
std::size_t MinimumCodedBytes(const jpeg_decompress_struct& info) {
    if (info.arith_code || info.num_components < 1) return 0;
    const std::size_t bitsPerBlock = info.progressive_mode ? 1 : 2;
    std::size_t fewestBlocks = SIZE_MAX;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        fewestBlocks = std::min(
            fewestBlocks, std::size_t(component.width_in_blocks) * component.height_in_blocks);
    }
    return fewestBlocks * bitsPerBlock / 8;
}

TextureDecode DecodeWith(Decompressor& jpeg, std::span<const uint8_t> bytes,
                         const std::string& fileName) {
    const std::string cannotLoad = "Couldn't load JPG - \"" + fileName + "\"";
    if (bytes.empty() || !ReadJpegHeader(jpeg, bytes))
        return TextureDecode::Message(cannotLoad, BmpAndJpegCaption);

    const std::size_t width = jpeg.info.image_width;
    const std::size_t height = jpeg.info.image_height;
    if (width > std::size_t(MaxTextureSide) || height > std::size_t(MaxTextureSide) ||
        width * height * 4 > MaxJpegImageBytes) {
        return TextureDecode::Message(cannotLoad + ": Image too large (" + std::to_string(width) +
                                          " x " + std::to_string(height) + " pixels)",
                                      BmpAndJpegCaption);
    }

    if (bytes.size() < MinimumCodedBytes(jpeg.info)) {
        return TextureDecode::Message(cannotLoad + ": File too short for " + std::to_string(width) +
                                          " x " + std::to_string(height) + " pixels",
                                      BmpAndJpegCaption);
    }

    if (!StartJpegDecompress(jpeg))
        return TextureDecode::Message(cannotLoad + ": " + jpeg.errors.text, BmpAndJpegCaption);

    TextureImage image{int(width), int(height), 4, 4, {}};
    std::vector<JSAMPROW> rows;
    try {
        rows.resize(height);
        image.pixels.resize(width * height * 4);
    } catch (const std::bad_alloc&) {
        return TextureDecode::Message(cannotLoad + ": Insufficient memory", BmpAndJpegCaption);
    }
    for (std::size_t top = 0; top < height; ++top)
        rows[top] = image.pixels.data() + (height - 1 - top) * width * 4;

    if (!ReadJpegPixels(jpeg, rows.data()))
        return TextureDecode::Message(cannotLoad + ": " + jpeg.errors.text, BmpAndJpegCaption);
    return TextureDecode::Image(std::move(image));
}

}  // namespace

TextureDecode DecodeJpeg(std::span<const uint8_t> bytes, const std::string& fileName) {
    Decompressor jpeg;
    TextureDecode result = DecodeWith(jpeg, bytes, fileName);
    jpeg_destroy_decompress(&jpeg.info);  // safe also when creation never happened or failed
    return result;
}
