// The JPEG reader on arbitrary bytes.
//
// Arithmetic-coded files have no least size per block, so a small one may lawfully claim a
// picture up to the reader's 256 MiB limit, which with the sanitizers' overhead is too close to
// this run's memory bound and too slow to decode on every input: those are left out above 16
// million pixels (as libjpeg-turbo's own fuzzers bound every picture). Huffman-coded files are
// all decoded: the reader itself keeps their cost in proportion to their size.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "FuzzImage.h"

namespace {

constexpr unsigned long MaxArithmeticPixels = 16ul << 20;

struct HeaderErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

bool IsLargeArithmeticFile(const uint8_t* data, std::size_t size) {
    jpeg_decompress_struct info{};
    HeaderErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<HeaderErrors*>(common->err)->jump, 1);
    };
    errors.manager.output_message = [](j_common_ptr) {};
    bool large = false;
    if (!setjmp(errors.jump)) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
            large = info.arith_code &&
                    (unsigned long)info.image_width * info.image_height > MaxArithmeticPixels;
    }
    jpeg_destroy_decompress(&info);
    return large;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0 || IsLargeArithmeticFile(data, size)) return 0;
    CheckDecodeResult(DecodeJpeg({data, size}, "f.jpg"));
    return 0;
}
