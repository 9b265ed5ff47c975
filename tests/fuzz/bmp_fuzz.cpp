// The BMP reader on arbitrary bytes.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    CheckDecodeResult(DecodeBmp({data, size}, "f.bmp"));
    return 0;
}
