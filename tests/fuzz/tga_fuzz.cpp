// The TGA reader on arbitrary bytes.
#include "FuzzImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    CheckDecodeResult(DecodeTga({data, size}, "f.tga"));
    return 0;
}
