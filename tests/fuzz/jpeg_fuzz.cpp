// The JPEG reader on arbitrary bytes.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    CheckDecodeResult(DecodeJpeg({data, size}, "f.jpg"));
    return 0;
}
