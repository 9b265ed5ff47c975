// tarvik-scene render: one frame of a scene, drawn as the scene window draws it, into a PNG.
//
// The frame is drawn with no display (HeadlessFrame.h), from the start or the view point
// asked for; the PNG lands whole or not at all (AtomicWrite.h). Needs no X server or
// compositor.
#include <iostream>

#include "commands/Commands.h"
#include "commands/HeadlessFrame.h"
#include "commands/Options.h"
#include "platform/AtomicWrite.h"

namespace {

HeadlessFrameRequest ParseRequest(std::span<char* const> args, std::string& imagePath) {
    Arguments arguments(args);
    HeadlessFrameRequest request;
    WindowSize size;
    if (const auto given = arguments.TakeOption("--size", 1)) size = ParseSize((*given)[0]);
    request.width = size.width;
    request.height = size.height;
    request.viewPoint = TakeViewPoint(arguments);
    request.scenePath = arguments.TakeOperand("FILE");
    imagePath = arguments.TakeOperand("OUT.png");
    arguments.ExpectEnd();
    return request;
}

}  // namespace

int RunRender(char*, std::span<char* const> args) {
    std::string imagePath;
    const HeadlessFrameRequest request = ParseRequest(args, imagePath);
    if (const int missing = ReportMissingFile(request.scenePath.c_str())) return missing;
    const std::optional<HeadlessFrame> frame = DrawHeadlessFrame(request);
    if (!frame) return 1;
    const std::string png = PngBytes(frame->image);
    const std::optional<std::string> failure =
        png.empty() ? std::optional<std::string>("the picture cannot be encoded")
                    : ReplaceFileBytes(imagePath, png);
    if (failure) {
        std::cerr << "tarvik-scene: cannot write " << imagePath << ": " << *failure << "\n";
        return 1;
    }
    return 0;
}
